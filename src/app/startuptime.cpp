/*
 * Prints the monotonic clock at the window's first paint event and then leaves the event loop, but
 * only when the start-up argument is present.
 */
#include "app/startuptime.h"

#include <QCoreApplication>
#include <QEvent>
#include <cstdio>
#include <ctime>

namespace {

class firstpaint final : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            // 2 seconds and 5 nanoseconds print as 2000000005.
            std::printf("shown %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            watched->removeEventFilter(this);
            QCoreApplication::exit(0);
        }
        return false;
    }
};

} // namespace

void reportwhenshown(QWidget& window) {
    if (!QCoreApplication::arguments().contains(QStringLiteral("--startup-time")))
        return;
    // Static because installEventFilter takes no ownership and the filter must outlive this call.
    static firstpaint filter;
    window.installEventFilter(&filter);
}
