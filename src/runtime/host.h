#pragma once
// What the runtime needs of its host: the window system's message step and timer, a sleep that
// delivers nothing, and the clock. The application hands in the real event loop and clock; tests
// hand in scripted ones, so a whole run can be played on a fixed clock with scripted keys.
#include <cstdint>
#include <ctime>
#include <functional>

namespace zov {

class eventloop {
  public:
    virtual ~eventloop() = default;
    // Delivers the messages that are pending now (keys, timers, notifications, menu commands) and
    // returns; never waits for new ones.
    virtual void delivermessages() = 0;
    // Blocks until at least one message has been delivered, or until `timeoutms` milliseconds have
    // passed when it is 0 or more. Uses no CPU while it blocks.
    virtual void waitmessages(int timeoutms) = 0;
    // Blocks the thread for `durationms` without delivering any message; messages stay queued.
    virtual void sleepms(int durationms) = 0;
    // The main window's one-shot timer: after `intervalms` it calls TimerTimer() from a message
    // delivery. Starting it again restarts it; stopping a stopped timer does nothing.
    virtual void starttimer(int intervalms) = 0;
    virtual void stoptimer() = 0;
    // Thread-safe: runs `call` on the main thread at a later message delivery, and wakes a
    // waitmessages() in progress. How engine threads report to the terminal.
    virtual void post(std::function<void()> call) = 0;
};

class clocksource {
  public:
    virtual ~clocksource() = default;
    // Local wall-clock time, for TIME$.
    virtual std::tm localnow() = 0;
    // A value that changes from call to call, for seeding the random generator.
    virtual std::uint64_t seed() = 0;
};

// The host in force. Both start as a real clock and a loop that delivers nothing and sleeps for
// real, so the runtime works before a window exists.
eventloop& loop();
clocksource& clock();
void setloop(eventloop* replacement);     // nullptr restores the default
void setclock(clocksource* replacement); // nullptr restores the default

} // namespace zov
