/*
 * Feeds key events to zov::FormKeyDown, FormKeyPress and FormKeyUp and checks what ends up in the
 * global zov::keybuffer and which keyaction comes back. The keyboard helper keeps the table of
 * held keys and the modifier bits in step with those events, so tests speak only of presses and
 * releases. Buffers and flags are globals that outlive a test, so the fixture resets them before
 * each one, and the parameterized suites inherit that reset.
 */
#include "input/keystate.h"
#include "input/mainkeys.h"
#include "runtime/services.h"
#include "settings/settings.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

namespace {

using zov::keybuffer;

// Types on the main window as the system delivers it: key down, character, key up.
struct keyboard {
    // Carried from one press to the next, so a Shift or Alt pressed earlier still counts for later
    // keys until it is released.
    unsigned modifiers = 0;
    zov::keyaction press(int key, char character = 0) {
        // The key is marked as held before the handler runs, and release() unmarks it before
        // FormKeyUp, so both handlers meet the state after the change.
        zov::setkeydown(key, true);
        if (key == 16)
            modifiers |= zov::shiftheld;
        if (key == 18)
            modifiers |= zov::altheld;
        const zov::keyaction action = zov::FormKeyDown(key, modifiers);
        if (character)
            zov::FormKeyPress(character);
        return action;
    }
    void release(int key) {
        zov::setkeydown(key, false);
        if (key == 16)
            modifiers &= ~zov::shiftheld;
        if (key == 18)
            modifiers &= ~zov::altheld;
        zov::FormKeyUp(key, modifiers);
    }
};

struct mainkeys : testing::Test {
    zovtest::fakehost host;
    keyboard keys;
    mainkeys() {
        zov::releaseallkeys();
        keybuffer.clear();
        zov::pendingchar.clear();
        zov::braillekeys = false;
        zov::programstarted = false;
    }
};

TEST_F(mainkeys, aprintablekeyarriveswhenreleased) {
    keys.press('A', 'a');
    EXPECT_EQ(keybuffer, "");
    keys.release('A');
    EXPECT_EQ(keybuffer, "a");
}

// Releasing A delivers the latest character, 'b', since B's press replaced 'a'. Releasing B has
// nothing left to deliver and empties the buffer.
TEST_F(mainkeys, asecondkeyreplacesthefirstandareleaseemptiesthebuffer) {
    keys.press('A', 'a');
    keys.press('B', 'b');
    keys.release('A');
    EXPECT_EQ(keybuffer, "b");
    keys.release('B');
    EXPECT_EQ(keybuffer, "");
}

// The expected buffer after the key down and after the key up. The test starts from "q", which
// tells a key that leaves the buffer alone (112) from one that clears it (16).
struct controlcase {
    int key;
    bool withshift;
    std::string whiledown, afterrelease;
};

class controlkeys : public mainkeys, public testing::WithParamInterface<controlcase> {};

TEST_P(controlkeys, putfixedcodes) {
    const auto& c = GetParam();
    // Shift goes down before "q" is stored, because pressing Shift itself empties the buffer.
    if (c.withshift)
        keys.press(16);
    keybuffer = "q";
    keys.press(c.key);
    EXPECT_EQ(keybuffer, c.whiledown) << c.key;
    keys.release(c.key);
    EXPECT_EQ(keybuffer, c.afterrelease) << c.key;
}

INSTANTIATE_TEST_SUITE_P(
    table, controlkeys,
    testing::Values(controlcase{8, true, "\x19", "\x19"}, controlcase{117, true, "\x19", ""},
                    controlcase{8, false, "\x08", "\x08"}, controlcase{117, false, "\x08", ""},
                    controlcase{13, false, "\r", "\r"}, controlcase{119, false, "\r", ""},
                    controlcase{27, false, "\x1B", "\x1B"}, controlcase{118, false, "\x07", ""},
                    controlcase{16, false, "", ""}, controlcase{17, false, "", ""},
                    controlcase{18, false, "", ""}, controlcase{112, false, "q", ""}));

TEST_F(mainkeys, modifierkeysalonemptythebuffer) {
    for (int key : {16, 17, 18}) {
        keybuffer = "q";
        keys.press(key);
        EXPECT_EQ(keybuffer, "") << key;
        keys.release(key);
    }
}

// The code is 0x80 plus one bit for each held key: up (38) 1, down (40) 2, left (37) 4, right (39)
// 8, Shift (16) 0x10, space (32) 0x20. Left and down give 0x80 + 4 + 2 = 0x86.
struct arrowcase {
    std::vector<int> held;
    unsigned char code;
};

class arrows : public mainkeys, public testing::WithParamInterface<arrowcase> {};

TEST_P(arrows, combine) {
    for (int key : GetParam().held)
        keys.press(key);
    ASSERT_EQ(keybuffer.size(), 1u);
    // A plain char may be signed, and 0x81 would then compare as a negative number.
    EXPECT_EQ(static_cast<unsigned char>(keybuffer[0]), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(table, arrows,
                         testing::Values(arrowcase{{38}, 0x81}, arrowcase{{37, 40}, 0x86},
                                         arrowcase{{37, 39, 38, 40}, 0x8F},
                                         arrowcase{{16, 37, 39, 38, 40}, 0x9F},
                                         arrowcase{{16, 32, 37, 39, 38, 40}, 0xBF},
                                         arrowcase{{32, 39}, 0xA8}, arrowcase{{16, 38}, 0x91}));

TEST_F(mainkeys, upordownalonereviewsthescreenonlyafterthefirstrun) {
    EXPECT_EQ(keys.press(38), zov::keyaction::none);
    keys.release(38);
    zov::programstarted = true;
    EXPECT_EQ(keys.press(40), zov::keyaction::showvirtualscreen);
    EXPECT_EQ(keybuffer, "\x82");
    keys.release(40);
    // With Shift held the arrow only puts its code, 0x81 + 0x10 = 0x91, and asks for no review
    // although programstarted is set.
    keys.press(16);
    EXPECT_EQ(keys.press(38), zov::keyaction::none);
    EXPECT_EQ(keybuffer, "\x91");
}

TEST_F(mainkeys, altf4endstheprocessinanystate) {
    keys.press(18);
    EXPECT_EQ(keys.press(115), zov::keyaction::endprocess);
    keys.release(18);
    EXPECT_EQ(keys.press(115), zov::keyaction::none);
}

TEST_F(mainkeys, akeydownendsasoundingsound) {
    // Queued before the tone starts, because playtone runs the loop itself. The clock standing at
    // 40 afterwards shows that the key press cut the tone short.
    host.loop.at(40, [&] { keys.press('A', 'a'); });
    zov::playtone({440}, 1, 5000);
    EXPECT_FALSE(zov::soundplaying);
    EXPECT_FALSE(host.loop.timerrunning());
    EXPECT_EQ(host.loop.nowms, 40);
    EXPECT_EQ(host.waves.log.back(), "stop snd11");
}

} // namespace
