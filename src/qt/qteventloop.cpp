#include "qt/qteventloop.h"

#include "qt/qtkeys.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QWheelEvent>

namespace zov {

namespace {

bool isuserinput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// A copy to hand over again. Keys and mouse buttons come back as non-spontaneous events, as
// synthetic input does: Qt then checks them against the shortcuts once more, which it did not do
// when they were held, and the accessibility bridge does not take them a second time.
std::unique_ptr<QEvent> repostable(const QEvent& event) {
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto& key = static_cast<const QKeyEvent&>(event);
        auto copy = std::make_unique<QKeyEvent>(key.type(), key.key(), key.modifiers(),
                                                key.nativeScanCode(), key.nativeVirtualKey(),
                                                key.nativeModifiers(), key.text(),
                                                key.isAutoRepeat(), key.count(), key.device());
        copy->setTimestamp(key.timestamp()); // a key's repeat is known by its time
        return copy;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        return std::make_unique<QMouseEvent>(mouse.type(), mouse.position(),
                                             mouse.scenePosition(), mouse.globalPosition(),
                                             mouse.button(), mouse.buttons(), mouse.modifiers(),
                                             mouse.pointingDevice());
    }
    default:
        return std::unique_ptr<QEvent>(event.clone());
    }
}

} // namespace

qteventloop::qteventloop(Qt::TimerType soundtimertype) {
    soundtimer_.setSingleShot(true);
    soundtimer_.setTimerType(soundtimertype);
    connect(&soundtimer_, &QTimer::timeout, this, [this] {
        if (timerhandler_)
            timerhandler_();
    });
    // Installed once, before the accessibility bridge's filter, which Qt then asks first: the
    // bridge takes a key from the window system and posts it back after the screen reader has
    // seen it, and only then does a hold take it.
    installfilter();
}

void qteventloop::installfilter() {
    if (!filtering_ && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        filtering_ = true;
    }
}

qteventloop::~qteventloop() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void qteventloop::delivermessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void qteventloop::waitmessages(int timeoutms) {
    // A wait nested in another one's message must not stop the outer one's timer.
    QTimer wake;
    if (timeoutms >= 0) {
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        wake.start(timeoutms);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void qteventloop::pausems(int durationms, const std::function<bool()>& done) {
    if (durationms <= 0)
        return;
    const inputhold hold;
    const QDeadlineTimer deadline(durationms, Qt::PreciseTimer);
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(durationms);
    while (!deadline.hasExpired() && !(done && done()))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void qteventloop::holdinput(bool hold) {
    if (hold) {
        installfilter();
        ++holds_;
        return;
    }
    if (holds_ > 0 && --holds_ == 0)
        releaseinput();
}

bool qteventloop::inputheld() {
    return holds_ > 0 && !held_.empty();
}

void qteventloop::releaseinput() {
    if (held_.empty() || flushposted_)
        return;
    // Handed over at the next delivery, as a key that was not held would be.
    flushposted_ = true;
    QMetaObject::invokeMethod(this, [this] { deliverheld(); }, Qt::QueuedConnection);
}

void qteventloop::deliverheld() {
    flushposted_ = false;
    // One at a time, first in first out: a handler may start another hold, and input that comes
    // meanwhile joins the queue behind what is still held.
    while (holds_ == 0 && !held_.empty()) {
        auto [receiver, event] = std::move(held_.front());
        held_.pop_front();
        if (!receiver)
            continue;
        QEvent* const outer = delivering_;
        delivering_ = event.get();
        ++deliveries_;
        QCoreApplication::sendEvent(receiver, event.get());
        --deliveries_;
        delivering_ = outer;
    }
}

bool qteventloop::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (!isuserinput(type) || event == delivering_)
        return false;
    // Input is taken while a hold lasts, and after it for as long as what it held has not been
    // handed over: a key that came later must not overtake a held one (a key's release its press).
    if (holds_ == 0 && held_.empty())
        return false;
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (isbreakkey(key) || isclosekey(key))
            return false;
    }
    if (type == QEvent::ShortcutOverride || type == QEvent::Shortcut) {
        // Qt asks about shortcuts once more for a held key press it is handed.
        if (deliveries_ > 0)
            return false;
        if (type == QEvent::ShortcutOverride) {
            // Taken, so no shortcut fires now; the key press handed over later asks once more.
            event->accept();
            return true;
        }
    }
    held_.emplace_back(watched, repostable(*event));
    event->accept();
    if (holds_ == 0)
        releaseinput();
    return true;
}

void qteventloop::starttimer(int intervalms, std::function<void()> handler) {
    timerhandler_ = std::move(handler);
    soundtimer_.start(intervalms);
}

void qteventloop::stoptimer() {
    soundtimer_.stop();
}

void qteventloop::post(std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

} // namespace zov
