#pragma once
// The direct mode in the main window: at "ready", a printable key (or a braille chord) opens the
// input dialog with it already typed; Enter gives the line to the window's direct-mode session,
// Escape drops it. What the session says is written and spoken as PRINT is. After EDIT or a
// syntax error the next line opens with the offered line in it; while AUTO numbers lines, the
// dialog opens again by itself with AUTO's number in its title. The session's program is the one
// program in memory: Program > Open loads into it, Program > Start runs it when it holds lines,
// Program > Built-in program clears it, and the title shows its file name with "*" while it has
// unsaved changes. Closing the window with unsaved changes asks whether to save them.
#include "app/mainwindow.h"
#include "app/programchoice.h"
#include "basic/directmode.h"
#include "runtime/ansi.h"

#include <QObject>
#include <QString>

namespace zov {

class TForm2;

class directwindow final : public QObject {
    Q_OBJECT
  public:
    // Lives as long as `window`; call after both have run FormCreate.
    directwindow(TForm1& window, programchoice& choice);

    const basic::directsession& session() const { return session_; }

  private:
    TForm1& window_;
    programchoice& choice_;
    basic::directsession session_;
    bool opening_ = false; // a line is about to be asked for
    bool asking_ = false;  // asklines runs
    ansistring typedahead_; // keys typed in the window before the dialog opened
    // The dialog's text is what was typed or offered: the edit box selects all of it when it
    // takes the focus, and the next key would replace it. Until a key comes, it stays unselected.
    bool keepoffer_ = false;
    bool watchingdialog_ = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void watchdialog(TForm2& dialog);

    bool typed(const ansistring& key);
    // Asks for lines until one ends without an offer of the next (EDIT, a syntax error, AUTO).
    void asklines();
    void enter(const ansistring& line);
    // The save question: true when the window may go on (saved, or not to be saved).
    bool mayleave();
    bool save();
    QString titlename() const;
};

} // namespace zov
