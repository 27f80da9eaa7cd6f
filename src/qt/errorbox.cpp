#include "qt/errorbox.h"

#include <QDialog>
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
