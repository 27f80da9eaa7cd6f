#include "qt/errorbox.h"

#include "input/keystate.h"
#include "qt/qtext.h"
#include "speech/speaking.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFocusEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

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

// The button that has the keyboard in a box that has just been shown: the focused one, else the
// default one, else the first.
QAbstractButton* focusedbutton(const QMessageBox& box) {
    if (auto* button = qobject_cast<QAbstractButton*>(box.focusWidget()))
        return button;
    if (box.defaultButton() != nullptr)
        return box.defaultButton();
    const QList<QAbstractButton*> buttons = box.buttons();
    return buttons.isEmpty() ? nullptr : buttons.front();
}

// A box is also said: its text, then the button that Enter would press. Said once the box has
// taken the keyboard, so that the button is known.
void speakbox(QMessageBox* shown) {
    QTimer::singleShot(0, shown, [box = QPointer<QMessageBox>(shown)] {
        if (box.isNull() || !box->isVisible())
            return;
        speakmessage(ansitext(box->text()));
        if (const QAbstractButton* button = focusedbutton(*box))
            speakmessage(ansitext(accessiblecaption(button->text())));
    });
}

// The window that has the keyboard when `closing` has gone, or nullptr.
QWidget* windowbeneath(const QWidget* closing) {
    QWidget* next = QApplication::activeModalWidget();
    if (next == closing) {
        next = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != closing && window->isVisible() && window->isModal())
                next = window;
    }
    if (!next && closing->parentWidget())
        next = closing->parentWidget()->window();
    return next && next != closing && next->isVisible() ? next : nullptr;
}

} // namespace

bool handkeyboardback(const QWidget* closing) {
    QWidget* next = windowbeneath(closing);
    if (next)
        next->activateWindow();
    return next != nullptr;
}

QString shortmessage(const QString& text) {
    QString result;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        const qsizetype length = end - start;
        if (length > messagewordlimit) {
            const qsizetype kept = (messagewordlimit - 3) / 2;
            result += text.mid(start, kept) + QStringLiteral("...") + text.mid(end - kept, kept);
        } else {
            result += text.mid(start, length);
        }
        while (end < text.size() && text[end].isSpace())
            result += text[end++];
        start = end;
    }
    if (result.size() > messagelimit)
        result = result.left(messagelimit - 3) + QStringLiteral("...");
    return result;
}

bool zovapplication::notify(QObject* receiver, QEvent* event) {
    if (keyboardleaves(event))
        releaseallkeys();
    auto* box = event->type() == QEvent::Show || event->type() == QEvent::Hide
                    ? qobject_cast<QMessageBox*>(receiver)
                    : nullptr;
    // Shortened before the box lays itself out for the text.
    if (box != nullptr && event->type() == QEvent::Show)
        box->setText(shortmessage(box->text()));
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    if (box != nullptr) {
        if (event->type() == QEvent::Show)
            speakbox(box);
        else
            stopmessage();
    }
    if (event->type() == QEvent::Hide)
        if (auto* dialog = qobject_cast<QDialog*>(receiver); dialog && dialog->isWindow())
            handkeyboardback(dialog);
    return handled;
}

} // namespace zov
