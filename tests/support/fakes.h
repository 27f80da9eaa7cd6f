#pragma once
// Scripted stand-ins for the host and the sound bank, on a virtual clock, so a run of the terminal
// can be replayed exactly: what it printed, said and sounded, and when.
#include "runtime/host.h"
#include "sound/wavelist.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zovtest {

// An event loop on virtual milliseconds. Nothing sleeps for real.
class fakeloop final : public zov::eventloop {
  public:
    long long nowms = 0;
    // Runs at every message delivery, as a pending message would (type a key, choose a menu).
    std::function<void()> ondeliver;
    // Runs `action` at the first message delivery at or after virtual time `ms`; waits wake for it.
    void at(long long ms, std::function<void()> action);
    // Every pausems() duration, in order.
    std::vector<int> sleeps;
    // How many holds of user input are in force.
    int holds = 0;
    int deliveries = 0;

    void delivermessages() override;
    void waitmessages(int timeoutms) override;
    void pausems(int durationms, const std::function<bool()>& done) override;
    using zov::eventloop::pausems;
    void holdinput(bool hold) override { holds += hold ? 1 : -1; }
    bool inputheld() override { return false; }
    void starttimer(int intervalms, std::function<void()> handler) override;
    void stoptimer() override;
    void post(std::function<void()> call) override;
    bool timerrunning() const { return timerdue_ >= 0; }

  private:
    long long timerdue_ = -1;
    std::function<void()> timerhandler_;
    std::multimap<long long, std::function<void()>> scheduled_;
    std::mutex mutex_;
    std::vector<std::function<void()>> posted_;
    int idlewaits_ = 0;
};

// A wall clock stopped at a set time; its steady clock is the virtual time of `loop` (0 without).
class fixedclock final : public zov::clocksource {
  public:
    int hour = 10, minute = 0, second = 0;
    std::uint64_t seedvalue = 1;
    const fakeloop* loop = nullptr;
    std::tm localnow() override;
    std::uint64_t seed() override { return seedvalue; }
    long long steadyms() override { return loop ? loop->nowms : 0; }
};

// A bank with the default bank's names (snd11 to snd49, beep, click1 to click20) that records
// what is played. A played wave that waits takes `waitms` of virtual time on the loop given.
class recordingwaves final : public zov::wavelist {
  public:
    explicit recordingwaves(fakeloop* loop = nullptr, int waitms = 0);
    zov::wave& find(const std::string& name) override;
    // "play snd18 looped 12800Hz -600mB", "play click17 wait", "stop snd18", one line per call.
    std::vector<std::string> log;
    fakeloop* loop;
    int waitms;

  private:
    std::map<std::string, std::unique_ptr<zov::wave>> waves_;
};

// Installs a fake loop, clock and bank for one test and restores the defaults after it.
struct fakehost {
    fakeloop loop;
    fixedclock clock;
    recordingwaves waves{&loop};
    fakehost();
    ~fakehost();
};

} // namespace zovtest
