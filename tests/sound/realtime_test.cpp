// The OpenAL layer on a device that plays in real time ("No Output", no sound card needed):
// waits that sleep for real, a stream whose end is found while the mixer runs by itself, and the
// pause of the device's mixing while nothing plays.
#include "runtime/host.h"
#include "runtime/services.h"
#include "sound/defaultbank.h"
#include "sound/openal/openaldevice.h"
#include "sound/openal/openalwaves.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using clocktype = std::chrono::steady_clock;

double msince(clocktype::time_point start) {
    return std::chrono::duration<double, std::milli>(clocktype::now() - start).count();
}

// Polls until the device has paused its mixing; false when it has not within `withinms`.
bool waitforpause(const zov::openaldevice& device, int withinms = 1500) {
    const auto start = clocktype::now();
    while (!device.paused()) {
        if (msince(start) > withinms)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(realtimesound, BeepWaitsAsLongAsTheWavePlays) {
    zov::openaldevice device;
    device.initialise();
    ASSERT_TRUE(device.initialised());
    ASSERT_FALSE(device.loopback());
    zov::openalwavelist list(device);
    list.replace(zov::defaultsoundbank());
    zov::setmainwavelist(&list);
    zov::soundsallowed = true;
    const auto start = clocktype::now();
    zov::beep();
    const double waited = msince(start);
    zov::setmainwavelist(nullptr);
    EXPECT_GE(waited, 195); // the beep lasts 200 ms
    EXPECT_LT(waited, 700);
}

TEST(realtimesound, DevicePausesWhileIdleAndEveryPlayResumesItFirst) {
    zov::openaldevice device;
    const auto opened = clocktype::now();
    device.initialise();
    zov::openalwavelist list(device);
    list.replace(zov::defaultsoundbank());
    ASSERT_TRUE(waitforpause(device));
    EXPECT_GE(msince(opened), 150); // not at once: a run of clicks must not pause and resume

    // A wave started on the paused device plays whole: a waiting play lasts the wave's length
    // (a copy that never plays would keep the wait going until its time limit).
    auto start = clocktype::now();
    list.find("beep").play(true);
    const double waited = msince(start);
    EXPECT_GE(waited, 195);
    EXPECT_LT(waited, 700);
    EXPECT_FALSE(device.paused());
    ASSERT_TRUE(waitforpause(device));

    // A looped note keeps the device mixing for as long as it sounds.
    zov::openalwave& note = list.find("snd10");
    note.setlooped(true);
    note.play(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_FALSE(device.paused());
    note.stop();
    EXPECT_TRUE(waitforpause(device));

    // Closing a paused device and opening it again works, and it pauses again.
    device.finalise();
    EXPECT_FALSE(device.paused());
    device.initialise();
    EXPECT_FALSE(device.paused());
    EXPECT_TRUE(waitforpause(device));
}

TEST(realtimesound, LoopbackDeviceNeverPauses) {
    zov::openaldevice device;
    device.initialiseloopback();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(device.paused());
}

TEST(realtimesound, StreamReportsItsEndOnceTheSamplesHavePlayed) {
    for (const bool afterpause : {false, true}) {
        SCOPED_TRACE(afterpause ? "written to a paused device" : "written at once");
        zov::openaldevice device;
        device.initialise();
        auto stream = device.makestream(22050);
        if (afterpause) {
            ASSERT_TRUE(waitforpause(device));
        }
        std::mutex mutex;
        std::condition_variable changed;
        bool started = false, stopped = false;
        stream->onstart = [&] {
            std::lock_guard lock(mutex);
            started = true;
        };
        stream->onstop = [&] {
            std::lock_guard lock(mutex);
            stopped = true;
            changed.notify_all();
        };
        const std::vector<std::int16_t> halfsecond(11025, 1000);
        const auto start = clocktype::now();
        stream->write(halfsecond.data(), halfsecond.size());
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(3), [&] { return stopped; }));
        const double took = msince(start);
        EXPECT_TRUE(started);
        EXPECT_GE(took, 480);
        EXPECT_LT(took, 1000);
        lock.unlock();
        // A stream has no end of its own: the device pauses only once it has been told.
        EXPECT_TRUE(waitforpause(device));
    }
}

} // namespace
