#pragma once
// Which program Program > Start runs: the built-in game, or a BASIC program of the user's own
// chosen with Program > Open (or named on the command line). The choice is kept in the settings
// file (key "file" of section "program"; empty for the built-in game; the absolute path, encoded
// as settings/pathvalue.h says) and shown in the title.
//
// A program file is read without blocking and only when it is a regular file: a pipe, a device
// or a folder is refused with a message naming it. A chosen file that can no longer be read (on
// Start, or remembered from an earlier session) is reported once and forgotten: the built-in
// game is chosen. A file that reads but does not load (a syntax error) stays chosen.
#include "app/mainwindow.h"

#include <QAction>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

namespace zov {

class programchoice final : public QObject {
    Q_OBJECT
  public:
    // Adds Program > Open (Ctrl+O) and Program > Built-in program before Start, and makes Start
    // run the chosen program. Ctrl+Break in any window of the application then ends a running
    // BASIC program, also one waiting in INPUT.
    explicit programchoice(TForm1& window);

    QAction* opensubmenu;
    QAction* builtinsubmenu;

    // After the window's FormCreate: the captions, and the remembered choice, loaded again (a
    // program that no longer loads leaves the built-in game chosen, after its error).
    void FormCreate();
    // Loads the program at `path` (relative to the current folder) and, when it loads, chooses
    // and remembers its absolute path; a load error is spoken and raised, and the choice stays as
    // it was, unless the file could not be read at all (then the built-in game is chosen).
    void choose(const QString& path);
    // The same for the file system's bytes of the path.
    void choosefile(const std::string& path);
    // Chooses and remembers the file at `path` (relative to the current folder), which has been
    // loaded already: Start runs it while the program in memory has no lines, and the next start
    // has it chosen.
    void remember(const std::string& path);
    void choosebuiltin();
    // Asks for the file name in the input dialog; an empty answer keeps the current program.
    void opensubmenuClick();
    // The chosen file, empty for the built-in game.
    const std::string& chosenfile() const { return path_; }

    // The program typed at "ready" (app/directwindow.h), when the window has one. openinto takes
    // Program > Open's file name (and calls remember when it loads); leavesession, before Built-in
    // program, asks about unsaved changes and clears that program, false when the user stays;
    // sessionname, when not empty, is the title's file name and mark.
    std::function<void(const QString& path)> openinto;
    std::function<bool()> leavesession;
    std::function<QString()> sessionname;
    // Asks in the input dialog, for INPUT's answers in Start's runs and for Program > Open's
    // file name; empty when it was closed without one. The dialog's own modal ask when not set.
    std::function<std::optional<QString>()> askdialog;
    // INPUT's answer from the input dialog, through askdialog when it is set; false when the
    // dialog was closed without one.
    bool inputanswer(ansistring& answer);
    void showtitle();
    // Runs a BASIC program with `run`: Open and Built-in program are off meanwhile, and
    // Ctrl+Break stops it.
    void runbasic(const std::function<void()>& run);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TForm1& window_;
    std::string path_;
    QString basetitle_;
    bool runningbasic_ = false;

    void runchosen();
    [[noreturn]] void forgetunreadable(const std::exception& failure);
};

// The program file named on the command line (the first argument that is no option nor an
// option's value), or empty.
QString programargument(const QStringList& arguments);

} // namespace zov
