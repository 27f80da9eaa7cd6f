#include "settings/languagedialog.h"

#include "qt/buttonrow.h"
#include "qt/errorbox.h"
#include "qt/qtext.h"
#include "settings/texts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

namespace zov {

radiogroup::radiogroup(QWidget* parent) : QGroupBox(parent) {
    setLayout(new QVBoxLayout);
    group_.setExclusive(true);
    connect(&group_, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool checked) {
        if (checked)
            guarded([this] { clicked(); });
    });
}

void radiogroup::setitems(const std::vector<item>& items) {
    for (QRadioButton* button : buttons_) {
        group_.removeButton(button);
        delete button;
    }
    buttons_.clear();
    numbers_.clear();
    for (const item& entry : items) {
        auto* button = new QRadioButton(entry.caption, this);
        button->setAccessibleName(accessiblecaption(entry.caption));
        group_.addButton(button);
        layout()->addWidget(button);
        buttons_.push_back(button);
        numbers_.push_back(entry.number);
    }
}

int radiogroup::itemindex() const {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked())
            return static_cast<int>(i);
    return -1;
}

void radiogroup::setitemindex(int index) {
    if (index < 0 || index >= count()) {
        // An exclusive group never lets the last checked button go.
        group_.setExclusive(false);
        for (QRadioButton* button : buttons_)
            button->setChecked(false);
        group_.setExclusive(true);
        return;
    }
    QRadioButton* chosen = button(index);
    if (chosen->isChecked())
        clicked();
    else
        chosen->setChecked(true); // runs clicked() through the group
}

void radiogroup::focusselected() {
    const int index = itemindex();
    if (index >= 0)
        button(index)->setFocus();
    else if (count() > 0)
        button(0)->setFocus();
}

void radiogroup::clicked() {
    if (onclick)
        onclick();
}

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    languagergroup = new radiogroup(this);
    okbitbtn = new QPushButton(this);
    okbitbtn->setDefault(true);
    cancelbitbtn = new QPushButton(this);

    QHBoxLayout* buttons = buttonrow({okbitbtn, cancelbitbtn});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(languagergroup);
    layout->addLayout(buttons);

    connect(okbitbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelbitbtn, &QPushButton::clicked, this, &QDialog::reject);
    languagergroup->onclick = [this] { languagergroupClick(); };
}

void TForm3::FormCreate() {
    std::vector<radiogroup::item> items;
    for (const languageentry& language : TResourceLocalizer::GetLanguages())
        items.push_back({qtext(language.name), language.base});
    languagergroup->setitems(items);
    // Selecting the first entry changes languagebase; the stored language is read again after.
    languagergroup->setitemindex(0);
    loadlanguage();
    setcaptions();
}

void TForm3::languagergroupClick() {
    const int index = languagergroup->itemindex();
    if (index < 0)
        return;
    languagebase = languagergroup->itemnumber(index);
    setcaptions();
}

void TForm3::setcaptions() {
    setWindowTitle(qtext(text(textid::environmenttitle)));
    languagergroup->setTitle(qtext(text(textid::languagelabel)));
    languagergroup->setAccessibleName(accessiblecaption(languagergroup->title()));
    okbitbtn->setText(qtext(text(textid::okbutton)));
    okbitbtn->setAccessibleName(accessiblecaption(okbitbtn->text()));
    cancelbitbtn->setText(qtext(text(textid::cancelbutton)));
    cancelbitbtn->setAccessibleName(accessiblecaption(cancelbitbtn->text()));
}

void TForm3::environmentsubmenuClick() {
    const int openinglanguage = languagebase;
    languagergroup->setitemindex(languagebase / 1000 - 1);
    const int openingindex = languagergroup->itemindex();

    languagergroup->focusselected();
    if (exec() != QDialog::Accepted) {
        // Messages and spoken phrases come again in the language the file and the captions keep.
        languagebase = openinglanguage;
        return;
    }
    savelanguage();
    if (languagergroup->itemindex() != openingindex) {
        QMessageBox message(QMessageBox::NoIcon, QApplication::applicationName(),
                            qtext(text(textid::restartnotice)), QMessageBox::Ok, parentWidget());
        message.exec();
    }
}

} // namespace zov
