#include "runtime/host.h"

#include <chrono>
#include <ctime>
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
            calls.swap(posted_);
        }
        for (auto& call : calls)
            call();
    }
    void waitmessages(int timeoutms) override {
        if (timeoutms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutms));
    }
    // Nothing but posted calls can come: they wait for the next delivery, and so does `done`.
    void pausems(int durationms, const std::function<bool()>& done) override {
        if (durationms > 0 && !(done && done()))
            std::this_thread::sleep_for(std::chrono::milliseconds(durationms));
    }
    void holdinput(bool) override {}
    bool inputheld() override { return false; }
    // Without a window there is no one to end a SOUND early: the timer fires at once.
    void starttimer(int, std::function<void()> handler) override { handler(); }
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

// A clock read at every statement of a program: the coarse one costs a few nanoseconds and is
// exact to a few milliseconds, far finer than the intervals it measures.
long long coarsems() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

long long lastdue = 0;

} // namespace

std::atomic<bool> breakrequested{false};

inputhold::inputhold() {
    loop().holdinput(true);
}
inputhold::~inputhold() {
    loop().holdinput(false);
}

void deliverwhendue(int intervalms) {
    if (coarsems() - lastdue < intervalms)
        return;
    loop().delivermessages();
    lastdue = coarsems();
}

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
