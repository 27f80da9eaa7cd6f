/*
 * Turns exceptions into a critical message box, so that a failing command or event handler does
 * not unwind further; notify sends Qt's events through guarded as well.
 */
#include "app/errorbox.h"

#include <QMessageBox>

namespace zov {

void showerror(const std::exception& failure) {
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(),
                          QString::fromUtf8(failure.what()));
}

bool guarded(const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const std::exception& failure) {
        showerror(failure);
    } catch (...) {
        showerror(std::runtime_error("Unknown error"));
    }
    return false;
}

bool zovapplication::notify(QObject* receiver, QEvent* event) {
    // Stays false when the handler throws, so Qt is told the event was not handled.
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace zov
