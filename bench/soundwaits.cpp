// The waits of the sound signals, on the real event loop and the real sound layer (OpenAL's
// real-time null output, so no sound card is needed):
// - how far a SOUND's duration, from the start of its waves to their stop, is off what was asked,
//   with the precise timer the terminal uses and, as the anchor, a coarse timer;
// - CPU time per second of each kind of wait: the game's key wait (one click per poll) with the
//   sound signals on and off, a getkey loop, SOUND's timer, pause marks and a waited sound. The
//   device has a speech stream open, as the terminal's has for its classic voice. Beside the
//   whole process, the table shows the main thread, the sound layer's own threads and the rest,
//   which is OpenAL's mixing while anything sounds, and how often the main thread slept and woke;
// - what a wake-up costs on this machine: a bare thread that sleeps as OpenAL's mixing thread
//   does, twice a mixing period, and the CPU time of one wake-up of a sleeping thread.
// Prints figures; passes or fails nothing.
#include "qt/qteventloop.h"
#include "row.h"
#include "runtime/print.h"
#include "runtime/screen.h"
#include "runtime/services.h"
#include "sound/openal/openalcore.h"
#include "sound/openal/openaldevice.h"
#include "sound/openal/openalwaves.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <tuple>
#include <utility>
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

// CPU seconds of the sound layer's own threads (named "zov-..."), from the kernel's run times.
double soundlayerseconds() {
    double total = 0;
    std::error_code failed;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", failed)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        double nanoseconds = 0;
        if (name.rfind("zov-", 0) == 0 && std::ifstream(task.path() / "schedstat") >> nanoseconds)
            total += nanoseconds / 1e9;
    }
    return total;
}

struct cpushare {
    double mainthread;  // the wait itself
    double soundlayer;  // the sound layer's threads: the device's watcher, the speech stream
    double process;     // with OpenAL's mixing thread, which runs while anything sounds
    double mainwakeups; // times a second the main thread went to sleep and woke again
};

// Times the calling thread has given up the processor of its own accord: each is a sleep and a
// wake-up.
long sleepsofthisthread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// CPU seconds per second of `wait`, on the main thread, the sound layer's threads and in the
// whole process.
template <typename Wait> cpushare cpuduring(double seconds, Wait wait) {
    const auto end = steady::now() + std::chrono::duration_cast<steady::duration>(
                                         std::chrono::duration<double>(seconds));
    const auto wallstart = steady::now();
    const double threadstart = cpuseconds(CLOCK_THREAD_CPUTIME_ID);
    const double soundstart = soundlayerseconds();
    const double processstart = cpuseconds(CLOCK_PROCESS_CPUTIME_ID);
    const long sleepsstart = sleepsofthisthread();
    while (steady::now() < end)
        wait();
    const double wall = std::chrono::duration<double>(steady::now() - wallstart).count();
    return {(cpuseconds(CLOCK_THREAD_CPUTIME_ID) - threadstart) / wall,
            (soundlayerseconds() - soundstart) / wall,
            (cpuseconds(CLOCK_PROCESS_CPUTIME_ID) - processstart) / wall,
            static_cast<double>(sleepsofthisthread() - sleepsstart) / wall};
}

// A key wait as the game polls: a click, then a look for a key.
cpushare keywaitcpu(double seconds) {
    return cpuduring(seconds, [] {
        zov::click(17);
        zov::getkey();
    });
}

void printshare(const char* label, cpushare share, const char* target) {
    std::printf("%-40s %10.5f %10.5f %10.5f %10.5f %10s %10.1f\n", label, share.mainthread,
                share.soundlayer, share.process - share.mainthread - share.soundlayer,
                share.process, target, share.mainwakeups);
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
    // Open for the whole run and never written, as the classic voice's stream is while it is
    // silent.
    const auto speechstream = device.makestream(22050);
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
    std::printf("\n%-40s %10s %10s %10s %10s %10s %10s\n", "CPU seconds per second of each wait",
                "main", "sound", "others", "process", "target", "wakes/s");
    const cpushare on = keywaitcpu(5);
    printshare("game key wait, signals on (5 s)", on, "<= 0.002");
    // A waited sound: the shortest click, played again and again.
    const cpushare waited = cpuduring(5, [] { zov::click(2); });
    printshare("waited sound, click 2 (5 s)", waited, "<= 0.002");
    // SOUND waiting for its timer; the mixing of its tone counts in the process's share.
    const cpushare tone = cpuduring(5, [] { zov::playtone({440}, 0, 1000); });
    printshare("SOUND waiting for its 1 s timer (5 s)", tone, "<= 0.002");
    zov::soundsallowed = false;
    const cpushare off = keywaitcpu(5);
    printshare("game key wait, signals off (5 s)", off, "<= 0.002");
    const cpushare getkeys = cpuduring(5, [] { zov::getkey(); });
    printshare("getkey loop, nothing typed (5 s)", getkeys, "<= 0.002");
    // A pause mark with speech off: the pause is all the print does.
    zov::blankscreen();
    const cpushare pausemark = cpuduring(5, [] { zov::printstring(".", 1); });
    printshare("pause marks (5 s)", pausemark, "<= 0.002");
    // What the open sound device costs by itself: the main thread only sleeps.
    const cpushare asleep =
        cpuduring(5, [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
    printshare("anchor: device open, main thread asleep", asleep, "");
    // What OpenAL's mixing thread pays on this machine before it mixes anything: with the null
    // output it sleeps half a mixing period at a time. A bare thread that does only that.
    const auto halfperiod = device.core()->mixperiod / 2;
    const cpushare mixerwakes = cpuduring(5, [&] { std::this_thread::sleep_for(halfperiod); });
    printshare("a bare thread waking as the mixer does", mixerwakes, "");

    for (int i = 0; i < 2; ++i) {
        const std::string tones =
            "SOUND error ms, 50 tones of " + std::to_string(durationsms[i]) + " ms";
        zovbench::printatmost(tones + ", median", precise[i].median, coarse[i].median, 3, 1);
        zovbench::printatmost(tones + ", max", precise[i].maximum, coarse[i].maximum, 3, 3);
    }
    // The whole process counts: OpenAL's mixing thread works for the waves the waits play.
    const std::pair<const char*, cpushare> waits[] = {
        {"CPU s/s, getkey loop, nothing typed", getkeys},
        {"CPU s/s, SOUND waiting for its timer", tone},
        {"CPU s/s, game key wait, signals on", on},
        {"CPU s/s, game key wait, signals off", off},
        {"CPU s/s, pause marks", pausemark},
        {"CPU s/s, waited sound (click)", waited},
    };
    for (const auto& [figure, share] : waits)
        zovbench::printatmost(figure, share.process, asleep.process, 5, 0.002);
    // While anything sounds, OpenAL's mixing thread runs on its own schedule (with the null
    // output, two wake-ups a mixing period): beside the whole process, what the terminal's own
    // threads use in the waits that sound.
    const auto ownthreads = [](cpushare share) { return share.mainthread + share.soundlayer; };
    for (const auto& [figure, share] : {waits[1], waits[2], waits[5]})
        zovbench::printinformation(std::string(figure) + ", without OpenAL's mixing",
                                   ownthreads(share), ownthreads(asleep), 5);
    // The floor under the mixer's share: its wake-ups alone, without any mixing, and the cost of
    // one wake-up of the main thread on this machine.
    zovbench::printinformation("CPU s/s, a bare thread waking twice a mixing period",
                               mixerwakes.mainthread, asleep.mainthread, 5);
    zovbench::printinformation("CPU microseconds per wake-up of a sleeping thread",
                               1e6 * mixerwakes.mainthread / mixerwakes.mainwakeups,
                               1e6 * asleep.mainthread / asleep.mainwakeups, 1);
    for (const auto& [figure, share] :
         {std::pair{"game key wait, signals on", on}, std::pair{"waited sound (click)", waited}})
        zovbench::printinformation(std::string("main thread's wake-ups a second, ") + figure,
                                   share.mainwakeups, asleep.mainwakeups, 1);
    zov::setmainwavelist(nullptr);
    zov::setloop(nullptr);
    return 0;
}
