#pragma once
// Everything the terminal's logic reaches of its host, in one place: the window system's message
// step and timer, a sleep that delivers nothing, the clocks, and the callbacks through which the
// host hears what happened (the event log, changes of the screen, speech problems). The
// application hands in the real event loop and clock and sets the callbacks; tests hand in scripted
// ones, so a whole run can be played on a fixed clock with scripted keys.
#include "runtime/ansi.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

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
    // The main window's one-shot timer: after `intervalms` it calls `handler` from a message
    // delivery. Starting it again restarts it with the new handler; stopping a stopped timer does
    // nothing.
    virtual void starttimer(int intervalms, std::function<void()> handler) = 0;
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
    // Milliseconds of a clock that never goes back, for the time limits of waits.
    virtual long long steadyms() = 0;
};

// The host in force. Both start as a real clock and a loop that delivers nothing and sleeps for
// real, so the runtime works before a window exists.
eventloop& loop();
clocksource& clock();
void setloop(eventloop* replacement);    // nullptr restores the default
void setclock(clocksource* replacement); // nullptr restores the default

// The event log: one call per thing said or sounded, with its kind ("speak", "speak-nowait",
// "char", "stop", "problem", "tone", "beep", "click", "message") and its text. The speech viewer
// and tests listen; nobody does by default.
using eventlogger = std::function<void(std::string_view kind, const ansistring& text)>;
void seteventlog(eventlogger logger);
void logevent(std::string_view kind, const ansistring& text);

// Called after every change of the screen's lines or cursor (runtime/screen.h), so that the
// windows showing the screen can follow it.
void setscreenobserver(std::function<void()> observer);

// Called once for each distinct problem found while speaking (an engine that does not answer, a
// lost connection), with a message in UTF-8 for the user. Nothing is raised: the run goes on.
// The speaking routines (speech/speaking.h) report them.
using speechproblemhandler = std::function<void(const std::string& message)>;
void setspeechproblem(speechproblemhandler handler);

} // namespace zov
