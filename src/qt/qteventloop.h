#pragma once
// The runtime's event loop on Qt: waits block in the event dispatcher, never spin.
#include "runtime/host.h"

#include <QObject>
#include <QTimer>

namespace zov {

class qteventloop final : public QObject, public eventloop {
    Q_OBJECT
  public:
    // The SOUND timer is precise by default; benchmarks compare it with a coarse one.
    explicit qteventloop(Qt::TimerType soundtimertype = Qt::PreciseTimer);
    void delivermessages() override;
    void waitmessages(int timeoutms) override;
    void sleepms(int durationms) override;
    void starttimer(int intervalms, std::function<void()> handler) override;
    void stoptimer() override;
    void post(std::function<void()> call) override;

  private:
    QTimer waketimer_;  // ends a bounded wait
    QTimer soundtimer_; // the main window's Timer: ends a SOUND
    std::function<void()> timerhandler_;
};

} // namespace zov
