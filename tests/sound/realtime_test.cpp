// The OpenAL layer on a device that plays in real time ("No Output", no sound card needed):
// waits that sleep for real, and a stream whose end is found while the mixer runs by itself.
#include "runtime/host.h"
#include "runtime/services.h"
#include "sound/defaultbank.h"
#include "sound/openaldevice.h"
#include "sound/openalwaves.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using clocktype = std::chrono::steady_clock;

double msince(clocktype::time_point start) {
    return std::chrono::duration<double, std::milli>(clocktype::now() - start).count();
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

TEST(realtimesound, StreamReportsItsEndOnceTheSamplesHavePlayed) {
    zov::openaldevice device;
    device.initialise();
    auto stream = device.makestream(22050);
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
}

} // namespace
