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

// A copy to post again. Keys and mouse buttons come back as non-spontaneous events, as synthetic
// input does: Qt then checks them against the shortcuts once more, which it did not do when they
// were held, and the accessibility bridge does not take them a second time.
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
    return !held_.empty();
}

void qteventloop::releaseinput() {
    auto held = std::move(held_);
    held_.clear();
    // Ahead of what is posted in the usual way: the accessibility bridge posts each key back
    // when the screen reader has seen it, and a key's release it posted as the hold ended must
    // not overtake the press the hold took (the key would count as held down for ever).
    for (auto& [receiver, event] : held)
        if (receiver)
            QCoreApplication::postEvent(receiver, event.release(), Qt::HighEventPriority);
}

bool qteventloop::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (holds_ == 0 || !isuserinput(type))
        return false;
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (isbreakkey(key) || isclosekey(key))
            return false;
    }
    if (type == QEvent::ShortcutOverride) {
        // Taken, so no shortcut fires now; the key press posted again asks once more.
        event->accept();
        return true;
    }
    held_.emplace_back(watched, repostable(*event));
    event->accept();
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
