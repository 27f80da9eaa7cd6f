// A machine without a sound card: opening the device fails with a message, and nothing crashes.
#include "runtime/services.h"
#include "sound/defaultbank.h"
#include "sound/openal/openaldevice.h"
#include "sound/openal/openalwaves.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

namespace {

TEST(nosoundcard, OpeningTheDeviceRaisesAClearErrorAndLeavesItSilent) {
    zovtest::fakehost host;
    zov::openaldevice device;
    try {
        device.initialise();
        FAIL() << "opened a device although no driver is available";
    } catch (const zov::error& e) {
        EXPECT_NE(std::string(e.what()).find("sound device"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(device.initialised());
    zov::openalwavelist list(device);
    list.replace(zov::defaultsoundbank());
    zov::setmainwavelist(&list);
    zov::beep();
    zov::click(6);
    EXPECT_TRUE(host.loop.sleeps.empty()) << "nothing to wait for";
}

} // namespace
