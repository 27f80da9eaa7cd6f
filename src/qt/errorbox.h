#pragma once
// The application's standard error box: every error that escapes a menu command, a window's
// creation or a run ends up here, and never crosses the window system's event loop.
#include <QApplication>
#include <exception>
#include <functional>

namespace zov {

void showerror(const std::exception& failure);

// Runs `command`; an error that escapes it is shown in the error box. True when none escaped.
bool guarded(const std::function<void()>& command);

// A message's text as shown and said: a run of more than messagewordlimit characters without a
// blank (a file or voice name) keeps its start and its end around "...", and a text of more than
// messagelimit characters is cut there, ending in "...".
constexpr qsizetype messagewordlimit = 64;
constexpr qsizetype messagelimit = 400;
QString shortmessage(const QString& text);

// Gives the keyboard to the window that is to have it once `closing` has gone: the modal dialog
// still open beneath it, else the window that owns it. Called before a window hides: the window
// system gives the keys typed between one window's going and another's asking for the keyboard
// to nobody (without a window manager they go to the screen's root window). False when there is
// no such window.
bool handkeyboardback(const QWidget* closing);

// The application object: the last line of defence for errors escaping an event handler. It also
// gives the keys back when a dialog closes: to the dialog still open beneath it, or else to the
// window that owns it. A window manager does the same, but without one the keyboard focus would
// stay with the screen's root window and every key would go nowhere. And it marks every key up
// when a window loses the keyboard (to another window, a menu, a modal box or another program),
// because the releases of the keys held then never reach the window that saw them go down.
// Every message box it shows is also said (speakmessage in speech/speaking.h): its text, then
// its focused button; the speech stops when the box is closed. Before a box is shown its text is
// shortened with shortmessage.
class zovapplication final : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace zov
