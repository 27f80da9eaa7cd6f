#pragma once
// The main window: the 24-line screen, the menus, and running the built-in program.
#include "runtime/ansi.h"

#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QString>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zov {

// "data.dta", open for reading during a run when the file exists. Nothing reads it.
extern std::ifstream datafile;

class TForm1 final : public QMainWindow {
    Q_OBJECT
  public:
    // `executablepath` names the window (its file name up to the first ".") and the settings file.
    explicit TForm1(const QString& executablepath);

    QPlainTextEdit* printmemo;
    QMenu* Programmenu;
    QAction* Startsubmenu;
    QAction* exitsubmenu;
    QMenu* settingsmenu;
    QAction* braillekeyboarditem;
    QAction* soundssubmenu;
    QAction* Voicesubmenu;
    QAction* usesapi5submenu;
    QAction* environmentsubmenu;
    QAction* screenreaderitem;   // speech left to the screen reader
    QAction* brailledisplayitem; // the screen on a braille display
    QMenu* helpmenu;
    QAction* aboutsubmenu;

    // The creation steps, in order. The settings, the memory image, the sound, the braille table
    // and the key file each load on their own: a failure switches off that one and the remaining
    // steps still run. Raises zov::error at the end with one line per step that failed.
    void FormCreate();
    void StartsubmenuClick();
    void exitsubmenuClick();
    // The sound device and its wave list: opened at creation, freed when the window closes or
    // at Exit. Empty: the window has no sound device of its own.
    std::function<void()> opensound;
    std::function<void()> closesound;
    // The built-in program that Start runs.
    std::function<void()> builtinprogram;
    // True while a run is in progress.
    bool running() const { return !Startsubmenu->isEnabled(); }
    // A line typed at "ready" runs as a program does: the menus of a run, speech prepared,
    // Up and Down then open the review window. No "ready" follows. The keys typed while it runs
    // go to the program (INKEY$ reads them); afterwards, those it did not read go to typedahead.
    void runline(const std::function<void()>& line);
    // A printable character (or braille chord) typed while no run is in progress; true when it
    // was taken, and the program's key loop does not see it.
    std::function<bool(const ansistring& typed)> typedatready;
    // After a line's run: the events of the keys typed meanwhile that its program did not read,
    // in order (a key read by INKEY$ is the program's). They begin the next line, as a keyboard
    // buffer keeps them.
    std::function<void(std::vector<std::unique_ptr<QKeyEvent>> keys)> typedahead;
    // While a line runs: takes the events of the keys typed so far that its program has not
    // read, in order (an INPUT takes them as the start of its answer). The key INKEY$ would
    // have given next goes with them.
    std::vector<std::unique_ptr<QKeyEvent>> takeunreadkeys();
    // Before the window closes when no run is in progress: asksbeforeclose says whether there
    // is a question to ask (whether work would be lost), mayclose asks it, false keeps the window.
    std::function<bool()> asksbeforeclose;
    std::function<bool()> mayclose;
    // The user asks to end: Alt+F4 in any window of the terminal, Program > Exit or the window's
    // close during a run, the input dialog's exit button. With nothing to lose the process ends at
    // once, also during a run; otherwise mayclose's question is asked once, after the key event,
    // from a delivery where no input is held (whenfree), and the process ends unless it says no.
    void endrequested();
    // Runs `call` from a later delivery of posted calls at which no user input is held
    // (app/holdwatch.h), so that a modal window may be shown in the middle of a run. Empty: the
    // next delivery of posted calls.
    std::function<void(std::function<void()> call)> whenfree;

    void braillekeyboarditemClick();
    void screenreaderitemClick();
    void brailledisplayitemClick();

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Key preview: the screen control passes every key through the window's key handling first.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormClose();
    void keyevent(const QKeyEvent& event, bool pressed);
    // Gives a printable character typed at "ready" to typedatready; true when it was taken.
    bool typedready(const ansistring& typed);
    static bool printable(const ansistring& typed);
    bool lineruns_ = false; // a line typed at "ready" runs
    // The key events of the screen while a line runs, and which of them the program read: a key
    // is read when keybuffer, holding its text or code, is found empty at the next key event or
    // at the end of the run. In braille keyboard mode the keys of one chord go together.
    struct typedkey {
        std::unique_ptr<QKeyEvent> event;
        int key = 0;    // its virtual-key code
        int press = -1; // the index of its key's press (itself for a press), -1 when none
        int chord = -1; // the keys read together: its press, or its chord's first press
        bool read = false;
    };
    std::vector<typedkey> typedduringline_;
    int keyholder_ = -1;  // the press whose text or code keybuffer holds now, -1 when none
    int chordstart_ = -1; // braille mode: the first press of the chord being typed
    void keyduringline(const QKeyEvent& event, bool pressed);
    void notekeyread();
    // The last release, with what the keys held before it: the window system reports a held key's
    // repeat as a release and a press at the same time, and does not always mark them as a repeat
    // when the press comes after the release has been read. Such a press undoes the release.
    struct keyrelease {
        bool undoable = false;
        int key = 0;
        unsigned long timestamp = 0;
        std::string keybuffer, pendingchar, brlchord;
    };
    keyrelease lastrelease_;
    [[noreturn]] void endprocess();
    bool closeasked_ = false;
    void setrunning(bool isrunning);
    void showscreen();

    QString executablepath_;
};

// The window's title for an executable path: its file name up to the first ".", " - ", text 1.
QString windowtitlefor(const QString& executablepath);

} // namespace zov
