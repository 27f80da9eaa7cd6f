#pragma once
// The direct mode in the main window: at "ready", a printable key (or a braille chord) opens the
// input dialog with it already typed (and says it); Enter gives the line to the window's
// direct-mode session, Escape drops it. What the session says is written and spoken as PRINT is.
// After EDIT or a syntax error the next line opens with the offered line in it; while AUTO
// numbers lines, the dialog opens again by itself with AUTO's number in its title.
//
// No typed key is lost, however fast the keys come. The window system sends keys to the main
// window for a moment after the dialog has asked for the keyboard, so the dialog asks for a line
// without blocking the main window, and every key event that reaches the main window from the
// first key until the dialog closes goes to the dialog, in its order (queued until the dialog
// shows). Keys that reach the dialog after it has closed go where the main window's would. The
// keys typed after a line's Enter go to what runs: its program reads them with INKEY$, and those
// it does not read begin the next line, Enter and Backspace included, as a keyboard buffer keeps
// them. An INPUT of what runs (a line's run or Start's) and Program > Open ask in the dialog the
// same way: the keys typed ahead that a program has not read begin the answer, the keys that come
// as the dialog opens follow them, and the keys after the answer's Enter go back to the run (or,
// at "ready", begin a line). While the dialog shows for a line or an answer the main window takes
// no clicks, as the owner of a modal dialog would not.
//
// The session's program is the one program in memory: Program > Open loads into it (and chooses
// the file for the next start), the program chosen at start comes into it with the first line,
// Program > Start runs it when it holds lines, Program > Built-in program clears it, and the
// title shows its file name with "*" while it has unsaved changes.
// Ending the terminal with unsaved changes, also during a run, asks whether to save them.
#include "app/keytap.h"
#include "app/mainwindow.h"
#include "app/programchoice.h"
#include "basic/directmode.h"
#include "runtime/ansi.h"

#include <QKeyEvent>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace zov {

class TForm2;

class directwindow final : public QObject {
    Q_OBJECT
  public:
    // Lives as long as `window`; call after both and the input dialog have run FormCreate. The
    // line's keys are taken at `tap`.
    directwindow(TForm1& window, programchoice& choice, keytap& tap);
    ~directwindow() override;

    const basic::directsession& session() const { return session_; }
    // Keys taken for a line wait to go to the dialog or the run.
    bool keyswaiting() const { return !pending_.empty(); }

  protected:
    // The input dialog's edit box: keys that come after it has closed, and the keys held.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class ownerguard;

    TForm1& window_;
    programchoice& choice_;
    keytap& tap_;
    basic::directsession session_;
    TForm2* dialog_;
    std::unique_ptr<ownerguard> guard_;
    // A line is asked for or about to be (asklines is posted or runs): the keys are the line's
    // while no line runs.
    bool opening_ = false;
    bool asking_ = false;    // asklines runs
    bool lineshown_ = false; // the dialog shows for a line
    bool handingover_ = false;
    ansistring opener_; // the key typed at "ready" that opens the line, as text
    // The line's keys not yet in the dialog, in their order.
    std::deque<std::unique_ptr<QKeyEvent>> pending_;
    // The program chosen at start (remembered, or named on the command line) comes into memory
    // with the first line typed, read from its file then: until then Start runs the file as it
    // is, as before the direct mode. Program > Open loads into memory at once.
    bool chosenread_ = false;
    // The dialog asks for an INPUT's answer or Program > Open's file name (askunblocked runs):
    // the keys that reach the main window meanwhile are the answer's.
    bool asked_ = false;
    // What Start ran before the direct mode took it over: the chosen program.
    std::function<void()> builtinbefore_;
    // Keys whose press the dialog has had and whose release not yet: they stay down when the
    // main window, losing the keyboard to the dialog, marks every key up.
    std::set<int> dialogdown_;
    // The dialog's text is what was typed or offered: the edit box selects all of it when it
    // takes the focus, and the next key would replace it. Until a key comes, it stays unselected.
    bool keepoffer_ = false;

    bool typed(const ansistring& key);
    // Posts asklines, to run where no input is held.
    void asklater();
    // A key event for the main window or the dialog, before anything else of the window sees
    // it: taken while a line is asked for, and queued for the dialog.
    bool keytaken(QObject* receiver, QKeyEvent& event);
    // The queued keys to the dialog, one after the other, while it shows for the line.
    void handover();
    // The queued keys to the main window's key handling, for the line that starts to run.
    void handtorun();
    void typedahead(std::vector<std::unique_ptr<QKeyEvent>> keys);
    // True when the queued keys type or do something; otherwise they are dropped.
    bool startsline();
    void dropkeys();
    // Asks for lines until one ends with no next one offered (EDIT, a syntax error, AUTO) and no
    // key typed ahead.
    void asklines();
    void enter(const ansistring& line);
    // An answer asked in the dialog without blocking the main window, for INPUT and Program >
    // Open: the keys typed ahead that a running program has not read begin it.
    std::optional<QString> askunblocked();
    // The save question: true when the window may go on (saved, or not to be saved).
    bool mayleave();
    bool save();
    QString titlename() const;
};

} // namespace zov
