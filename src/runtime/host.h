#pragma once
// Everything the terminal's logic reaches of its host, in one place: the window system's message
// step and timer, the one way to wait, the clocks, and the callbacks through which the
// host hears what happened (the event log, changes of the screen, speech problems). The
// application hands in the real event loop and clock and sets the callbacks; tests hand in scripted
// ones, so a whole run can be played on a fixed clock with scripted keys.
#include "runtime/ansi.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace zov {

// Every wait of the terminal goes through here, so nothing else sleeps and nothing can freeze the
// window or reorder its keys behind the host's back. User input means keys, mouse clicks and the
// menu commands they give; everything else (timers, calls posted by the engines, painting, the
// accessibility bus) is delivered by every wait.
class eventloop {
  public:
    virtual ~eventloop() = default;
    // Delivers the messages that are pending now (keys, timers, notifications, menu commands) and
    // returns; never waits for new ones.
    virtual void delivermessages() = 0;
    // Blocks until at least one message has been delivered, or until `timeoutms` milliseconds have
    // passed when it is 0 or more. Uses no CPU while it blocks. While input is held (holdinput),
    // it delivers no user input; user input that comes ends the wait as a message would, and
    // inputheld() then tells so.
    virtual void waitmessages(int timeoutms) = 0;
    // Blocks for `durationms`, or until `done` (when given) returns true, which is asked after
    // every message delivered. Meanwhile it delivers every message that is not user input; keys,
    // mouse clicks and menu commands stay queued, in their order, for the next delivery that takes
    // user input. Uses no CPU while it blocks. A pause of the terminal: pause marks, waited sounds.
    virtual void pausems(int durationms, const std::function<bool()>& done) = 0;
    void pausems(int durationms) { pausems(durationms, {}); }
    // Holding user input: between holdinput(true) and its holdinput(false) (they nest), waits
    // deliver no user input; it stays queued, in its order, until the outermost hold ends. The
    // handler of a key holds it while it waits for the key's echo, so a key typed meanwhile
    // cannot overtake the key being handled. Never hold input across a modal window.
    virtual void holdinput(bool hold) = 0;
    // True while user input has come during a hold and waits for the hold to end: a wait inside a
    // key's handler may end early then, as the next key would have ended it.
    virtual bool inputheld() = 0;
    // The main window's one-shot timer: after `intervalms` it calls `handler` from a message
    // delivery. Starting it again restarts it with the new handler; stopping a stopped timer does
    // nothing.
    virtual void starttimer(int intervalms, std::function<void()> handler) = 0;
    virtual void stoptimer() = 0;
    // Thread-safe: runs `call` on the main thread at a later message delivery, and wakes a
    // wait in progress. How engine threads report to the terminal.
    virtual void post(std::function<void()> call) = 0;
};

// Holds user input for as long as it lives (eventloop::holdinput).
class inputhold {
  public:
    inputhold();
    ~inputhold();
    inputhold(const inputhold&) = delete;
    inputhold& operator=(const inputhold&) = delete;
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

// Set from any thread when the user asks the running program to stop (Ctrl+Break in the window,
// Ctrl+C in a console run); a run clears it when it starts. Pauses of printed texts end early
// while it is set.
extern std::atomic<bool> breakrequested;

// For code that runs without waiting, such as a program's statements: delivers the pending
// messages when `intervalms` or more have passed since it last did, so the window keeps answering
// however long the code runs. Cheap enough to call at every step.
void deliverwhendue(int intervalms);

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
