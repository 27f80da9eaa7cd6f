#pragma once
// The runtime's event loop on Qt: waits block in the event dispatcher, never spin. While input is
// held, an application-wide event filter takes every key, mouse button and shortcut event (those
// the window system delivers and those posted, such as the keys the accessibility bridge hands
// back after the screen reader saw them) and posts them again, in order, when the hold ends,
// ahead of what was posted in the usual way.
// Ctrl+Break and Alt+F4 pass a hold: they act at once, whatever the program is waiting for.
#include "runtime/host.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <utility>
#include <vector>

namespace zov {

class qteventloop final : public QObject, public eventloop {
    Q_OBJECT
  public:
    // The SOUND timer is precise by default; benchmarks compare it with a coarse one.
    explicit qteventloop(Qt::TimerType soundtimertype = Qt::PreciseTimer);
    ~qteventloop() override;
    void delivermessages() override;
    void waitmessages(int timeoutms) override;
    void pausems(int durationms, const std::function<bool()>& done) override;
    using eventloop::pausems;
    void holdinput(bool hold) override;
    bool inputheld() override;
    void starttimer(int intervalms, std::function<void()> handler) override;
    void stoptimer() override;
    void post(std::function<void()> call) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void releaseinput();
    void installfilter();

    QTimer soundtimer_; // the main window's Timer: ends a SOUND
    std::function<void()> timerhandler_;
    bool filtering_ = false;
    int holds_ = 0;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

} // namespace zov
