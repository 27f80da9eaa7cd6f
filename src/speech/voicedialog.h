#pragma once
// The voice dialog: the classic engine's voice, pitch, speed and volume, and the commands of the
// Settings menu that choose the speech engine. The dialog talks while the user moves through it:
// each control says what it is when it gets the focus, each bar says its new value.
#include "speech/speaking.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QString>
#include <functional>

namespace zov {

// Set when the dialog has announced itself on activation, cleared when it closes. The voice list
// announces itself on entry only while it is set, so opening the dialog is said once.
extern bool voicedialogshown;

class TForm4 final : public QDialog {
    Q_OBJECT
  public:
    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;

    QListWidget* voicelist; // the classic engine's voice modes, by name, in the engine's order
    QLabel* voicestatic;
    QSlider* pitchtb;
    QSlider* speedtb;
    QSlider* volumetb; // bits 8 to 15 of the left channel's level, 0 to 255
    QLabel* pitchstatic;
    QLabel* speedstatic;
    QLabel* volumestatic;
    QPushButton* vyberhlasbitbtn; // closes with the OK result
    QPushButton* closebitbtn;     // closes with the cancel result, as Escape does
    // The speech service's voice, connected while Use SAPI5 voice is ticked (by FormCreate or by
    // ticking it); nullptr before that and when the service is missing.
    spvoice* voice5 = nullptr;

    // The caption spoken when the dialog is closed without choosing. Empty: the title of the
    // parent's window, or of the application's main window when the dialog has no parent.
    QString maincaption;
    // Ends the application at once after a voice named in the settings is found missing. Tests
    // replace it; when it returns, the operation that found the voice missing stops there.
    std::function<void()> endapplication;

    // Creation: connects the speech service's voice when Use SAPI5 voice is ticked (a failure goes
    // to the error box and creation goes on), creates the notification sink, sets the captions, reads "voiceallowed" again,
    // fills the voice list when speech is allowed and the classic engine is there, fills
    // wordseparators, and hands the routines the voice settings (setvoicesettingshooks).
    void FormCreate();

    // Lists the enumerator's modes and chooses the default voice: the first named exactly "Jakub",
    // else the first. Does nothing to the choice when no mode is listed.
    void fillvoicelist();
    // The choice of the selected voice into chosenmode. While the dialog is the active window it
    // also silences the engine and says the voice's name. It does not start the engine.
    void voicelistClick();
    // With speech allowed and a voice named in the settings ("Voice", "person"): selects it
    // (letter case does not count), starts the engine with it and moves the bars to the stored
    // positions. A name that is not listed is shown with text 43 and ends the application.
    void loadvoicesettings();
    // Stores the selected voice's name (empty when none is selected) and the three positions.
    void savevoicesettings();
    // Shows the engine's ranges on the bars (the routines call it from startsapi4) and enables
    // the bars and their labels. A bar whose attribute the engine lacks keeps its range.
    void showranges(const engineranges& ranges);

    // Each change of a bar's position silences the engine, injects the matching tag and, while
    // the dialog is the active window, says the new position.
    void pitchtbChange();
    void speedtbChange();
    void volumetbChange();

    // Settings > Voice: refused with text 18 while speech is not allowed; otherwise starts the
    // engine if none is ready, shows the dialog modally, and on OK stores and applies the choice
    // and says text 19; closed otherwise it says the main window's caption and stores nothing.
    void VoicesubmenuClick();
    // Settings > Use SAPI5 voice. Runs after the menu has reversed the tick of the checkable item
    // (Qt does that before it sends `triggered`): makes the tick the engine choice, enables the
    // Voice item exactly when it is not ticked, stores the tick as "SAPI5" and plays two tones,
    // rising when the speech service was switched on, falling when it was switched off. Ticking
    // it connects the speech service's voice when it is not connected (a failure to the error box).
    void usesapi5submenuClick(QAction* usesapi5submenu, QAction* Voicesubmenu);
    // The sound dialog switches speech on: with the classic engine there, refills the list,
    // starts the engine with the default voice and stores it; without it, unticks
    // `voicecheckbox` and tells the user with text 40.
    void enablevoice(QCheckBox* voicecheckbox);

    // What the dialog says when it or one of its controls is entered.
    void FormActivate();
    void voicelistEnter();
    void pitchtbEnter();
    void speedtbEnter();
    void volumetbEnter();
    void vyberhlasbitbtnEnter();
    void closebitbtnEnter();

    void done(int result) override; // closing: clears voicedialogshown

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void connectvoice5();
    void selectitem(int row);
    void barchange(const QSlider* bar, const char* tag, int factor);
    void barenter(const QLabel* label, const QSlider* bar);
    void audioresetwhenactive();
    void message(const ansistring& text);
    QString closingcaption() const;
};

} // namespace zov
