#include "settings/aboutbox.h"

#include "qt/qtext.h"
#include "settings/texts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace zov {

namespace {

void setcaption(QLabel* label, const QString& caption) {
    label->setText(caption);
    label->setAccessibleName(caption);
}

} // namespace

TAboutbox::TAboutbox(QWidget* parent) : QDialog(parent) {
    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFrameShadow(QFrame::Sunken);
    ProgramIcon = new QLabel(Panel1);
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    ProgramIcon->setPixmap(icon.pixmap(32, 32));
    ProductName = new QLabel(Panel1);
    Version = new QLabel(Panel1);
    noticelabel = new QLabel(Panel1);
    // Plain text: the labels show the texts as they are, never as markup.
    for (QLabel* label : {ProductName, Version, noticelabel})
        label->setTextFormat(Qt::PlainText);
    setcaption(noticelabel, QStringLiteral("Free software for blind users."));
    Comments = new QLabel(Panel1);
    Comments->setTextFormat(Qt::PlainText);
    Comments->setWordWrap(true);
    OKButton = new QPushButton(this);
    OKButton->setDefault(true);

    auto* labels = new QVBoxLayout;
    labels->addWidget(ProductName);
    labels->addWidget(Version);
    labels->addWidget(noticelabel);
    labels->addWidget(Comments);
    auto* panel = new QHBoxLayout(Panel1);
    panel->addWidget(ProgramIcon, 0, Qt::AlignTop);
    panel->addLayout(labels);
    auto* button = new QHBoxLayout;
    button->addStretch();
    button->addWidget(OKButton);
    button->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addLayout(button);
    // A dialog border: the box keeps the size its contents need.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutbox::FormCreate() {
    setWindowTitle(qtext(text(textid::abouttitle)));
    setcaption(ProductName, qtext(text(textid::programtitle)));
    setcaption(Version, qtext(text(textid::versionlabel) + " " + programversion));
    OKButton->setText(qtext(text(textid::okbutton)));
    OKButton->setAccessibleName(accessiblecaption(OKButton->text()));
}

void TAboutbox::aboutsubmenuClick() {
    adjustSize();
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    exec();
}

} // namespace zov
