#include "qt/qteventloop.h"

#include "runtime/services.h"

#include <QCoreApplication>
#include <chrono>
#include <thread>

namespace zov {

qteventloop::qteventloop(Qt::TimerType soundtimertype) {
    for (QTimer* timer : {&waketimer_, &soundtimer_}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    soundtimer_.setTimerType(soundtimertype);
    connect(&soundtimer_, &QTimer::timeout, this, [this] {
        if (timerhandler_)
            timerhandler_();
    });
}

void qteventloop::delivermessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void qteventloop::waitmessages(int timeoutms) {
    if (timeoutms >= 0)
        waketimer_.start(timeoutms);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    waketimer_.stop();
}

void qteventloop::sleepms(int durationms) {
    if (durationms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(durationms));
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
