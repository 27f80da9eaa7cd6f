#include "support/fakes.h"

#include "runtime/ansi.h"
#include "runtime/services.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <stdexcept>

namespace zovtest {

void fakeloop::post(std::function<void()> call) {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(call));
}

void fakeloop::delivermessages() {
    ++deliveries;
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard lock(mutex_);
        calls.swap(posted_);
    }
    for (auto& call : calls)
        call();
    while (!scheduled_.empty() && scheduled_.begin()->first <= nowms) {
        auto action = std::move(scheduled_.begin()->second);
        scheduled_.erase(scheduled_.begin());
        action();
    }
    if (ondeliver)
        ondeliver();
}

void fakeloop::at(long long ms, std::function<void()> action) {
    scheduled_.emplace(ms, std::move(action));
}

void fakeloop::waitmessages(int timeoutms) {
    constexpr long long never = std::numeric_limits<long long>::max();
    long long next = timeoutms < 0 ? never : nowms + timeoutms;
    if (timerdue_ >= 0)
        next = std::min(next, timerdue_);
    if (!scheduled_.empty())
        next = std::min(next, scheduled_.begin()->first);
    bool posted;
    {
        std::lock_guard lock(mutex_);
        posted = !posted_.empty();
    }
    if (next == never && !posted && ++idlewaits_ > 100000) {
        // A wait with nothing that could ever end it: fail the test instead of hanging.
        throw std::logic_error("fakeloop: waiting for ever");
    }
    if (next != never && !posted) {
        idlewaits_ = 0;
        nowms = std::max(nowms, next);
    }
    if (timerdue_ >= 0 && timerdue_ <= nowms) {
        timerdue_ = -1;
        if (timerhandler_)
            timerhandler_();
    }
    delivermessages();
}

// Virtual time jumps over the whole pause: nothing that comes meanwhile is user input here.
void fakeloop::pausems(int durationms, const std::function<bool()>&) {
    sleeps.push_back(durationms);
    nowms += durationms;
}

void fakeloop::starttimer(int intervalms, std::function<void()> handler) {
    timerdue_ = nowms + intervalms;
    timerhandler_ = std::move(handler);
}

void fakeloop::stoptimer() {
    timerdue_ = -1;
}

std::tm fixedclock::localnow() {
    std::tm now{};
    now.tm_hour = hour;
    now.tm_min = minute;
    now.tm_sec = second;
    return now;
}

namespace {

class recordedwave final : public zov::wave {
  public:
    recordedwave(std::string name, recordingwaves& owner) : name_(std::move(name)), owner_(owner) {}
    const std::string& name() const override { return name_; }
    void setlooped(bool looped) override { looped_ = looped; }
    bool looped() const override { return looped_; }
    void setfrequency(int hertz) override { hertz_ = hertz; }
    void setvolume(int millibels) override { millibels_ = millibels; }
    void play(bool wait) override {
        std::string line = "play " + name_;
        if (looped_)
            line += " looped " + std::to_string(hertz_) + "Hz";
        if (millibels_ != 0)
            line += " " + std::to_string(millibels_) + "mB";
        if (wait)
            line += " wait";
        owner_.log.push_back(line);
        if (wait && owner_.loop)
            owner_.loop->pausems(owner_.waitms);
    }
    void stop() override { owner_.log.push_back("stop " + name_); }

  private:
    std::string name_;
    recordingwaves& owner_;
    bool looped_ = false;
    int hertz_ = 0;
    int millibels_ = 0;
};

} // namespace

recordingwaves::recordingwaves(fakeloop* loop, int waitms) : loop(loop), waitms(waitms) {
    std::vector<std::string> names{"beep"};
    for (int note = 1; note <= 4; ++note)
        for (int set = 0; set <= 9; ++set)
            names.push_back("snd" + std::to_string(note) + std::to_string(set));
    for (int n = 1; n <= 20; ++n)
        names.push_back("click" + std::to_string(n));
    for (const auto& name : names)
        waves_[name] = std::make_unique<recordedwave>(name, *this);
}

zov::wave& recordingwaves::find(const std::string& name) {
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto found = waves_.find(key);
    if (found == waves_.end())
        throw zov::error("Wave '" + name + "' not found");
    return *found->second;
}

fakehost::fakehost() {
    clock.loop = &loop;
    zov::setloop(&loop);
    zov::setclock(&clock);
    zov::setmainwavelist(&waves);
}

fakehost::~fakehost() {
    zov::setloop(nullptr);
    zov::setclock(nullptr);
    zov::setmainwavelist(nullptr);
}

} // namespace zovtest
