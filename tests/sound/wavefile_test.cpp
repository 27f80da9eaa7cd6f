// OpenAL's wave output, which records the real-time mix to a file: its silences are part of the
// recording, so the device must keep mixing while nothing plays.
#include "sound/openal/openaldevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

TEST(wavefilesound, DeviceThatRecordsToAFileIsNeverPausedAndKeepsRecordingSilence) {
    zov::openaldevice device;
    device.initialise();
    ASSERT_TRUE(device.initialised());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto early = std::filesystem::file_size("out.wav");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(device.paused());
    // About 0.5 s of samples more, whatever the format: at least 8000 frames of one byte.
    EXPECT_GT(std::filesystem::file_size("out.wav"), early + 8000);
}

} // namespace
