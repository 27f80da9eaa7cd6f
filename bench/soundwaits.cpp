// The waits of the sound signals, on the real event loop and the real sound layer (OpenAL's
// real-time null output, so no sound card is needed):
// - how far a SOUND's duration, from the start of its waves to their stop, is off what was asked,
//   with the precise timer the terminal uses and, as the anchor, a coarse timer;
// - CPU time per second while the game waits for a key (one click per poll), with the sound
//   signals on and off.
// Prints figures; passes or fails nothing.
#include "qt/qteventloop.h"
#include "row.h"
#include "runtime/services.h"
#include "sound/openal/openaldevice.h"
#include "sound/openal/openalwaves.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <tuple>
#include <vector>

namespace {

using steady = std::chrono::steady_clock;

// Passes every call to the real bank and notes when the first wave started and the last stopped.
class timedwaves final : public zov::wavelist {
  public:
    explicit timedwaves(zov::wavelist& inner) : inner_(inner) {}
    zov::wave& find(const std::string& name) override {
        wrapped_ = timedwave(inner_.find(name), *this);
        return wrapped_;
    }
    steady::time_point started, stopped;

  private:
    class timedwave final : public zov::wave {
      public:
        timedwave() = default;
        timedwave(zov::wave& inner, timedwaves& owner) : inner_(&inner), owner_(&owner) {}
        const std::string& name() const override { return inner_->name(); }
        void setlooped(bool looped) override { inner_->setlooped(looped); }
        bool looped() const override { return inner_->looped(); }
        void setfrequency(int hertz) override { inner_->setfrequency(hertz); }
        void setvolume(int millibels) override { inner_->setvolume(millibels); }
        void play(bool wait) override {
            inner_->play(wait);
            owner_->started = steady::now();
        }
        void stop() override {
            owner_->stopped = steady::now();
            inner_->stop();
        }

      private:
        zov::wave* inner_ = nullptr;
        timedwaves* owner_ = nullptr;
    } wrapped_;
    zov::wavelist& inner_;
};

struct errors {
    double median, maximum;
};

errors durationerrors(zov::wavelist& bank, int durationms, int count) {
    timedwaves timed(bank);
    zov::setmainwavelist(&timed);
    std::vector<double> offby;
    for (int i = 0; i < count; ++i) {
        zov::playtone({440}, 1, durationms);
        const double measured =
            std::chrono::duration<double, std::milli>(timed.stopped - timed.started).count();
        offby.push_back(std::fabs(measured - durationms));
    }
    zov::setmainwavelist(&bank);
    std::sort(offby.begin(), offby.end());
    return {offby[offby.size() / 2], offby.back()};
}

double cpuseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct cpushare {
    double mainthread; // the wait itself
    double process;    // with OpenAL's mixing thread, which runs while the device is open
};

// CPU seconds per second of `wait`, on the main thread and in the whole process.
template <typename Wait> cpushare cpuduring(double seconds, Wait wait) {
    const auto end = steady::now() + std::chrono::duration_cast<steady::duration>(
                                         std::chrono::duration<double>(seconds));
    const auto wallstart = steady::now();
    const double threadstart = cpuseconds(CLOCK_THREAD_CPUTIME_ID);
    const double processstart = cpuseconds(CLOCK_PROCESS_CPUTIME_ID);
    while (steady::now() < end)
        wait();
    const double wall = std::chrono::duration<double>(steady::now() - wallstart).count();
    return {(cpuseconds(CLOCK_THREAD_CPUTIME_ID) - threadstart) / wall,
            (cpuseconds(CLOCK_PROCESS_CPUTIME_ID) - processstart) / wall};
}

// A key wait as the game polls: a click, then a look for a key.
cpushare keywaitcpu(double seconds) {
    return cpuduring(seconds, [] {
        zov::click(17);
        zov::getkey();
    });
}

void printshare(const char* label, cpushare share, const char* target) {
    std::printf("%-40s %12.5f %12.5f %10s\n", label, share.mainthread, share.process, target);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SOUNDS.DAT\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    zov::openaldevice device;
    device.initialise();
    zov::openalwavelist bank(device);
    zov::loadsoundbank(bank, argv[1]);
    zov::soundsallowed = true;

    constexpr int durationsms[] = {50, 300};
    errors precise[2]{}, coarse[2]{};
    std::printf("%-40s %10s %10s %10s %10s\n", "SOUND duration error, ms (50 tones)", "median",
                "max", "target", "");
    for (const auto& [timertype, label, results] :
         {std::tuple{Qt::PreciseTimer, "precise timer", precise},
          std::tuple{Qt::CoarseTimer, "anchor: coarse timer", coarse}}) {
        zov::qteventloop eventloop(timertype);
        zov::setloop(&eventloop);
        zov::setmainwavelist(&bank);
        for (int i = 0; i < 2; ++i) {
            results[i] = durationerrors(bank, durationsms[i], 50);
            std::printf(
                "%-40s %10.3f %10.3f %10s\n",
                (std::string(label) + ", " + std::to_string(durationsms[i]) + " ms").c_str(),
                results[i].median, results[i].maximum,
                timertype == Qt::PreciseTimer ? "1 / 3" : "");
        }
        zov::setloop(nullptr);
    }

    zov::qteventloop eventloop;
    zov::setloop(&eventloop);
    zov::setmainwavelist(&bank);
    std::printf("\n%-40s %12s %12s %10s\n", "CPU seconds per second, game key wait", "main thread",
                "process", "target");
    const cpushare on = keywaitcpu(5);
    printshare("sound signals on (5 s)", on, "<= 0.01");
    zov::soundsallowed = false;
    const cpushare off = keywaitcpu(5);
    printshare("sound signals off (5 s)", off, "<= 0.01");
    // What the open sound device costs by itself: the main thread only sleeps.
    const cpushare asleep = cpuduring(5, [] { zov::loop().sleepms(100); });
    printshare("anchor: device open, main thread asleep", asleep, "");

    for (int i = 0; i < 2; ++i) {
        const std::string tones =
            "SOUND error ms, 50 tones of " + std::to_string(durationsms[i]) + " ms";
        zovbench::printatmost(tones + ", median", precise[i].median, coarse[i].median, 3, 1);
        zovbench::printatmost(tones + ", max", precise[i].maximum, coarse[i].maximum, 3, 3);
    }
    // The whole process counts: OpenAL's mixing thread works for the clicks the wait plays.
    zovbench::printatmost("CPU s/s, game key wait, signals on", on.process, asleep.process, 5,
                          0.01);
    zovbench::printatmost("CPU s/s, game key wait, signals off", off.process, asleep.process, 5,
                          0.01);
    zov::setmainwavelist(nullptr);
    zov::setloop(nullptr);
    return 0;
}
