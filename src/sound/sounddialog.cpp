/*
 * Lets the user change the voice and sound settings in a modal dialog. The constructor builds and
 * connects the controls but leaves their captions to FormCreate. soundssubmenuClick copies the
 * shared settings into the controls, waits for the dialog to close, then undoes or stores the
 * result. The two boxes only hold their choice until OK, whereas the slider writes soundvolume as
 * it moves, so Cancel has only the volume to restore.
 */
#include "sound/sounddialog.h"

#include "qt/buttonrow.h"
#include "qt/errorbox.h"
#include "qt/qtext.h"
#include "runtime/services.h"
#include "settings/settings.h"
#include "settings/texts.h"
#include "speech/speaking.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>
#include <algorithm>

namespace zov {

namespace {

constexpr int lowestposition = 0;
constexpr int highestposition = 100;

void setcaption(QAbstractButton* control, textid id) {
    control->setText(qtext(text(id)));
    control->setAccessibleName(accessiblecaption(control->text()));
}

} // namespace

// Position 73 gives -2700, and the ends 0 and 100 give -10000 and 0.
int soundvolumefor(int position) {
    return position * 100 - 10000;
}

// A volume between two steps loses its remainder: -2750 gives 7250 / 100 = 72, which converts back
// to -2800. A volume of 500 would give 105 and is held to 100.
int trackpositionfor(int volume) {
    return std::clamp((volume + 10000) / 100, lowestposition, highestposition);
}

TForm5::TForm5(QWidget* parent) : QDialog(parent) {
    voicecheckbox = new QCheckBox(this);
    zovekasoundschk = new QCheckBox(this);
    sndvolstatic = new QLabel(this);
    sndvoltrackbar = new QSlider(Qt::Horizontal, this);
    sndvoltrackbar->setRange(lowestposition, highestposition);
    sndvoltrackbar->setSingleStep(1);
    sndvoltrackbar->setPageStep(10);
    sndvoltrackbar->setTickPosition(QSlider::TicksBelow);
    sndvoltrackbar->setTickInterval(10);
    sndvolstatic->setBuddy(sndvoltrackbar);
    okbitbtn = new QPushButton(this);
    okbitbtn->setDefault(true);
    cancelbitbtn = new QPushButton(this);

    QHBoxLayout* buttons = buttonrow({okbitbtn, cancelbitbtn});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(voicecheckbox);
    layout->addWidget(zovekasoundschk);
    layout->addWidget(sndvolstatic);
    layout->addWidget(sndvoltrackbar);
    layout->addLayout(buttons);

    connect(okbitbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelbitbtn, &QPushButton::clicked, this, &QDialog::reject);
    // Like the original check box, a tick set by the program runs the handler as a click does.
    connect(zovekasoundschk, &QCheckBox::toggled, this,
            [this] { guarded([this] { zovekasoundschkClick(); }); });
    connect(sndvoltrackbar, &QSlider::valueChanged, this,
            [this] { guarded([this] { sndvoltrackbarChange(); }); });
}

void TForm5::FormCreate() {
    setWindowTitle(qtext(text(textid::soundstitle)));
    setcaption(voicecheckbox, textid::usevoicecheck);
    setcaption(zovekasoundschk, textid::zovekasoundscheck);
    sndvolstatic->setText(qtext(text(textid::soundvolumelabel)));
    sndvolstatic->setAccessibleName(accessiblecaption(sndvolstatic->text()));
    // The bar has no caption of its own: a screen reader names it by its label.
    sndvoltrackbar->setAccessibleName(sndvolstatic->accessibleName());
    setcaption(okbitbtn, textid::okbutton);
    setcaption(cancelbitbtn, textid::cancelbutton);
}

void TForm5::zovekasoundschkClick() {
    sndvoltrackbar->setEnabled(zovekasoundschk->isChecked());
}

void TForm5::sndvoltrackbarChange() {
    soundvolume = soundvolumefor(sndvoltrackbar->value());
    // Only a bar the user moves sounds: opening the dialog sets the bar while it is not active.
    if (isActiveWindow())
        playtone({1000}, 1, 100);
}

void TForm5::soundssubmenuClick(QAction* Voicesubmenu) {
    voicecheckbox->setChecked(voiceallowed);
    zovekasoundschk->setChecked(soundsallowed);
    // Moving the bar rewrites soundvolume as a whole number of decibels.
    sndvoltrackbar->setValue(trackpositionfor(soundvolume));
    // Needed besides the toggled handler, which runs only when the tick changes: a box already
    // unticked would leave the bar as it was.
    sndvoltrackbar->setEnabled(soundsallowed);
    const int openingvolume = soundvolume;

    voicecheckbox->setFocus();
    if (exec() != QDialog::Accepted) {
        // The slider's handler has already changed the live volume, so leaving the dialog must
        // undo it here.
        soundvolume = openingvolume;
        return;
    }

    if (voicecheckbox->isChecked() && !voiceallowed) {
        if (enablevoice) {
            enablevoice();
        } else {
            // Unticked so that the assignment below stores the voice as not allowed.
            voicecheckbox->setChecked(false);
            QMessageBox message(QMessageBox::NoIcon, QApplication::applicationName(),
                                qtext(text(textid::novoices)), QMessageBox::Ok, parentWidget());
            message.exec();
        }
    }
    // Read from the box again, because enablevoice may have unticked it.
    voiceallowed = voicecheckbox->isChecked();
    if (Voicesubmenu != nullptr)
        Voicesubmenu->setEnabled(voiceallowed && !usesapi5);
    soundsallowed = zovekasoundschk->isChecked();
    // Comes last so that the new values are the ones written; if it raises, they stay in force for
    // this run.
    savesettings();
}

} // namespace zov
