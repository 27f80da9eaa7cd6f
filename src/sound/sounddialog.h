#pragma once
// The sound dialog: allow the voice, switch the sound signals on or off and set their volume.
// It works on voiceallowed, soundsallowed and soundvolume and stores them when closed with OK.
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <functional>

namespace zov {

// The bar's position p and soundvolume v: v = p * 100 - 10000, one step per decibel, and back
// with integer division towards zero, held to the bar's range 0 to 100.
int soundvolumefor(int position);
int trackpositionfor(int volume);

class TForm5 final : public QDialog {
    Q_OBJECT
  public:
    explicit TForm5(QWidget* parent = nullptr);

    QCheckBox* voicecheckbox;
    QCheckBox* zovekasoundschk;
    QSlider* sndvoltrackbar; // 0 to 100
    QLabel* sndvolstatic;    // its accelerator moves the focus to the bar
    QPushButton* okbitbtn;
    QPushButton* cancelbitbtn;

    // Allows the voice when the box was ticked while it was not allowed: on success it leaves the
    // box ticked, otherwise it unticks the box and tells the user. Empty until the voice dialog
    // provides it; empty means there is no engine to allow, handled here in the same way.
    std::function<void()> enablevoice;

    // Sets the captions (texts of the interface language) and the controls' accessible names.
    void FormCreate();

    // Settings > Sounds: shows the dialog modally with the current settings. While it is open the
    // volume follows the bar at once; Cancel puts the volume back, OK applies the two switches,
    // enables `Voicesubmenu` exactly while the voice is allowed and the speech service is not in
    // use (`usesapi5`), and saves the settings (a failed write raises zov::error).
    void soundssubmenuClick(QAction* Voicesubmenu);

    // The bar is enabled exactly while the sound signals box is ticked.
    void zovekasoundschkClick();
    // Each change of the bar's position sets soundvolume at once; while the dialog is the active
    // window it also plays a short test tone (which follows the sound signals setting in force,
    // not the box).
    void sndvoltrackbarChange();
};

} // namespace zov
