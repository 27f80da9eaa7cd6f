/*
 * Checks how start-up turns the settings file into the zov globals and two check marks, and how
 * savesettings writes the globals back. Whether the file exists decides the path in loadsettings:
 * without one it stores just the availability of speech, with one it reads the keys and falls back
 * to a default for each that is missing. The globals outlive a test, so the fixture resets them
 * before and after each one.
 */
#include "settings/settings.h"

#include "runtime/services.h"
#include "support/settingsfolder.h"
#include "speech/speaking.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Strings = std::vector<std::string>;

// Start-up sets these defaults before it reads the settings.
class mainsettings : public zovtest::settingsfolder {
  public:
    // Both marks are handed to loadsettings, which sets them from "SAPI5" and "braillekeys" when a
    // file exists and leaves them alone on a first start.
    bool usesapi5checked = false;
    bool braillekeyboardchecked = false;

    static void setdefaults() {
        zov::voiceallowed = false;
        zov::soundsallowed = true;
        zov::soundvolume = 0;
        zov::braillekeys = false;
    }
    void SetUp() override {
        settingsfolder::SetUp();
        setdefaults();
    }
    void TearDown() override {
        setdefaults();
        settingsfolder::TearDown();
    }
};

TEST_F(mainsettings, firststartwritesonlywhetherspeechisavailable) {
    for (const bool available : {true, false}) {
        // The first round leaves a file behind. Without a fresh folder the second would read its
        // voiceallowed=1 instead of making a first start.
        SetUp();
        // Check marks that are already set stay as they are.
        usesapi5checked = braillekeyboardchecked = true;
        zov::loadsettings(available, usesapi5checked, braillekeyboardchecked);
        EXPECT_EQ(zov::voiceallowed, available);
        EXPECT_EQ(readfile(),
                  std::string("[voice]\nvoiceallowed=") + (available ? "1" : "0") + "\n");
        EXPECT_TRUE(usesapi5checked);
        EXPECT_TRUE(braillekeyboardchecked);
        EXPECT_TRUE(zov::soundsallowed);
        EXPECT_EQ(zov::soundvolume, 0);
        EXPECT_FALSE(zov::braillekeys);
    }
}

TEST_F(mainsettings, firststartthatcannotcreatethefileraises) {
    // A directory in the file's place does not count as a settings file, so loadsettings tries the
    // first write, and its error reaches the caller.
    std::filesystem::create_directory(path);
    EXPECT_THROW(zov::loadsettings(true, usesapi5checked, braillekeyboardchecked), zov::error);
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(mainsettings, readsallkeysinanyspelling) {
    writefile("[VOICE]\nVoiceAllowed=0\nSAPI5=1\n[Sounds]\nZovekaSounds=0\nsndvolume=-2500\n"
              "[keyboard]\nbraillekeys=1\n");
    // Speech is available here, yet the stored 0 wins: the argument matters only on a first start.
    zov::loadsettings(true, usesapi5checked, braillekeyboardchecked);
    EXPECT_FALSE(zov::voiceallowed);
    EXPECT_FALSE(zov::soundsallowed);
    EXPECT_EQ(zov::soundvolume, -2500);
    EXPECT_TRUE(zov::braillekeys);
    EXPECT_TRUE(usesapi5checked);
    EXPECT_TRUE(braillekeyboardchecked);
}

TEST_F(mainsettings, missingkeysgivetheirdefaults) {
    // Speech is allowed when its key is gone even though no speech engine exists.
    writefile("[sounds]\nsndvolume=0x10\n");
    // The marks start ticked so that the false expected below proves they were overwritten.
    usesapi5checked = braillekeyboardchecked = true;
    zov::loadsettings(false, usesapi5checked, braillekeyboardchecked);
    EXPECT_TRUE(zov::voiceallowed);
    EXPECT_TRUE(zov::soundsallowed);
    EXPECT_EQ(zov::soundvolume, 16);
    EXPECT_FALSE(zov::braillekeys);
    EXPECT_FALSE(usesapi5checked);
    EXPECT_FALSE(braillekeyboardchecked);
}

TEST_F(mainsettings, savewritesthefourkeysandthenextstartreadsthem) {
    // This first start creates [voice], which the tick below then joins. savesettings does not
    // write SAPI5 itself but must keep that line in place.
    zov::loadsettings(true, usesapi5checked, braillekeyboardchecked);
    // The SAPI5 tick goes into the section of "voiceallowed".
    zov::writebool("Voice", "SAPI5", true);
    zov::voiceallowed = false;
    zov::soundsallowed = false;
    zov::soundvolume = -2500;
    zov::braillekeys = true;
    zov::savesettings();
    EXPECT_EQ(filelines(),
              (Strings{"[voice]", "voiceallowed=0", "SAPI5=1", "[sounds]", "zovekasounds=0",
                       "sndvolume=-2500", "[keyboard]", "braillekeys=1"}));
}

TEST_F(mainsettings, nextstartreadswhatwassaved) {
    zov::loadsettings(true, usesapi5checked, braillekeyboardchecked);
    zov::writebool("Voice", "SAPI5", true);
    zov::soundsallowed = false;
    zov::soundvolume = -2500;
    zov::braillekeys = true;
    zov::savesettings();

    // Moved away from the saved values, so that the second load can only get them from the file.
    // It is also told that speech is unavailable, and the stored voiceallowed=1 still gives true.
    zov::soundsallowed = true;
    zov::soundvolume = 0;
    zov::braillekeys = false;
    zov::loadsettings(false, usesapi5checked, braillekeyboardchecked);
    EXPECT_TRUE(zov::voiceallowed);
    EXPECT_FALSE(zov::soundsallowed);
    EXPECT_EQ(zov::soundvolume, -2500);
    EXPECT_TRUE(zov::braillekeys);
    EXPECT_TRUE(usesapi5checked);
    EXPECT_TRUE(braillekeyboardchecked);
}

} // namespace
