#include "app/keytap.h"

#include <QCoreApplication>
#include <utility>

namespace zov {

keytap::keytap() {
    QCoreApplication::instance()->installEventFilter(this);
}

keytap::~keytap() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void keytap::send(QObject* receiver, QKeyEvent& event) {
    const QEvent* outer = std::exchange(sending_, &event);
    QCoreApplication::sendEvent(receiver, &event);
    sending_ = outer;
}

keytap::passing keytap::passingof(const QKeyEvent& event) {
    return {&event, event.type(), event.key(), event.nativeScanCode(), event.timestamp()};
}

bool keytap::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (event == sending_ || !taken ||
        (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
         type != QEvent::ShortcutOverride))
        return false;
    auto& key = static_cast<QKeyEvent&>(*event);
    // The same event again on its way on to a widget. A window system's window is where a key
    // from the window system starts: there it is a new one, even when it looks like the last
    // (the window system gives keys typed within one millisecond the same time, and the event
    // is made where the one before was).
    const passing seen = passingof(key);
    if (seen == passed_ && !watched->isWindowType())
        return false;
    if (taken(watched, key))
        return true;
    passed_ = seen;
    return false;
}

} // namespace zov
