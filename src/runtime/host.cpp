/*
 * Keeps the event loop, the clock and the log callback in force, and supplies a plain loop and the
 * system's clocks until others are set. Callers reach them through loop() and clock(), so a
 * replacement takes effect at the next call. The plain loop queues posted calls under a mutex and
 * runs them in order when messages are delivered.
 */
#include "runtime/host.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace zov {
namespace {

class plainloop final : public eventloop {
  public:
    void delivermessages() override {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard lock(mutex_);
            // The queue is taken out under the lock and run without it, so a call may itself post:
            // no deadlock arises, and the new call waits for the next delivery.
            calls.swap(posted_);
        }
        for (auto& call : calls)
            call();
    }
    void waitmessages(int timeoutms) override {
        if (timeoutms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutms));
    }
    void sleepms(int durationms) override {
        if (durationms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(durationms));
    }
    // Without a window there is no one to end a SOUND early: the timer fires at once.
    void starttimer(int, std::function<void()> handler) override { handler(); }
    // Nothing can be pending, since starttimer has already run its handler before returning.
    void stoptimer() override {}
    void post(std::function<void()> call) override {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(call));
    }

  private:
    std::mutex mutex_;
    std::vector<std::function<void()>> posted_;
};

class systemclock final : public clocksource {
  public:
    std::tm localnow() override {
        std::time_t now = std::time(nullptr);
        std::tm result{};
        // Fills the caller's own structure, unlike localtime(), whose result is shared between
        // threads.
        localtime_r(&now, &result);
        return result;
    }
    std::uint64_t seed() override {
        return static_cast<std::uint64_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count());
    }
    long long steadyms() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

plainloop defaultloop;
systemclock defaultclock;
eventloop* currentloop = &defaultloop;
clocksource* currentclock = &defaultclock;
eventlogger currentlog;

} // namespace

eventloop& loop() {
    return *currentloop;
}
clocksource& clock() {
    return *currentclock;
}
void setloop(eventloop* replacement) {
    // Only the pointer is kept and nothing here deletes it, so a replacement must live until
    // another is set.
    currentloop = replacement ? replacement : &defaultloop;
}
void setclock(clocksource* replacement) {
    currentclock = replacement ? replacement : &defaultclock;
}

void seteventlog(eventlogger logger) {
    currentlog = std::move(logger);
}
void logevent(std::string_view kind, const ansistring& text) {
    // Calling an empty std::function would throw, so without a logger the event is dropped.
    if (currentlog)
        currentlog(kind, text);
}

} // namespace zov
