#pragma once
// The main window: the 24-line screen, the menus, and running the built-in program.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QString>
#include <fstream>
#include <functional>
#include <string>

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
    void setrunning(bool isrunning);
    void showscreen();

    QString executablepath_;
    friend class closekeywatch;
};

// The window's title for an executable path: its file name up to the first ".", " - ", text 1.
QString windowtitlefor(const QString& executablepath);

} // namespace zov
