#include "qt/errorbox.h"

#include "input/keystate.h"

#include <QDialog>
#include <QFocusEvent>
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

namespace {

// True for an event that tells a window it no longer gets the keyboard: the releases of keys held
// now will go to another window, a menu or another program.
bool keyboardleaves(const QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
        return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    }
    case QEvent::WindowDeactivate:
    case QEvent::WindowBlocked:
    case QEvent::ApplicationDeactivate:
        return true;
    default:
        return false;
    }
}

} // namespace

bool zovapplication::notify(QObject* receiver, QEvent* event) {
    if (keyboardleaves(event))
        releaseallkeys();
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    if (event->type() == QEvent::Hide)
        if (auto* dialog = qobject_cast<QDialog*>(receiver); dialog && dialog->isWindow()) {
            QWidget* next = activeModalWidget();
            if (!next && dialog->parentWidget())
                next = dialog->parentWidget()->window();
            if (next && next != dialog && next->isVisible())
                next->activateWindow();
        }
    return handled;
}

} // namespace zov
