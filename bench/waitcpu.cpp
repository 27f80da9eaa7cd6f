// CPU time that the terminal's waits use: a run polling getkey() with nothing typed, and a SOUND
// waiting 5 s for its timer. Beside them, in the same run, a loop that delivers messages without
// waiting. Prints figures; passes or fails nothing.
#include "qt/qteventloop.h"
#include "row.h"
#include "runtime/services.h"
#include "sound/wavelist.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

// A bank whose waves make no sound, so only the wait itself is measured.
class silentwaves final : public zov::wavelist {
    class silentwave final : public zov::wave {
      public:
        const std::string& name() const override { return name_; }
        void setlooped(bool) override {}
        bool looped() const override { return true; }
        void setfrequency(int) override {}
        void setvolume(int) override {}
        void play(bool) override {}
        void stop() override {}

      private:
        std::string name_ = "silent";
    } wave_;

  public:
    zov::wave& find(const std::string&) override { return wave_; }
};

double cpuseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// CPU seconds per second of wall time while `wait` runs for about `seconds`.
double measure(double seconds, const std::function<void(double)>& wait) {
    const auto wallstart = std::chrono::steady_clock::now();
    const double cpustart = cpuseconds();
    wait(seconds);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallstart).count();
    return (cpuseconds() - cpustart) / wall;
}

bool before(std::chrono::steady_clock::time_point end) {
    return std::chrono::steady_clock::now() < end;
}

std::chrono::steady_clock::time_point after(double seconds) {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
               std::chrono::duration<double>(seconds));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    zov::qteventloop eventloop;
    zov::setloop(&eventloop);
    silentwaves waves;
    zov::setmainwavelist(&waves);
    zov::soundsallowed = true;

    const double getkeyloop = measure(5, [](double seconds) {
        const auto end = after(seconds);
        while (before(end))
            zov::getkey();
    });
    const double soundwait =
        measure(5, [](double seconds) { zov::playtone({440}, 1, seconds * 1000); });
    const double busyloop = measure(2, [](double seconds) {
        const auto end = after(seconds);
        while (before(end))
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    });

    std::printf("%-44s %12s %12s\n", "CPU seconds per second of waiting", "measured", "target");
    std::printf("%-44s %12.5f %12s\n", "getkey loop, nothing typed (5 s)", getkeyloop, "<= 0.01");
    std::printf("%-44s %12.5f %12s\n", "SOUND waiting for its 5 s timer", soundwait, "<= 0.01");
    std::printf("%-44s %12.5f %12s\n", "anchor: delivering messages without waiting", busyloop, "");
    // The anchor is the same for both: what a message loop costs when it never waits.
    zovbench::printatmost("CPU s/s, getkey loop with nothing typed", getkeyloop, busyloop, 5, 0.01);
    zovbench::printatmost("CPU s/s, SOUND waiting for its 5 s timer", soundwait, busyloop, 5, 0.01);
    zov::setmainwavelist(nullptr);
    zov::setloop(nullptr);
    return 0;
}
