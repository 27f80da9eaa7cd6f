/*
 * Checks how held keys become a chord string such as "14" and how that string becomes text. A
 * small braille table is written to a file and loaded before each test. Keys are then marked down
 * in the shared key state, readchord turns them into brlchord, and translatechord looks a chord up
 * under the current brlprefix. These globals outlive a case, so the loops reset the ones their
 * cases depend on before starting the next.
 */
#include "input/chords.h"

#include "input/brailletable.h"
#include "input/keystate.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Key codes equal to the ASCII capitals. F, D and S give dots 1, 2 and 3; J, K and L give dots 4,
// 5 and 6; A gives no dot.
constexpr int keyf = 70, keyd = 68, keys = 83, keyj = 74, keyk = 75, keyl = 76, keya = 65;

// The main window's braille steps around the shared routines: a key-down empties the chord, the
// character event that follows (letter keys and Space) reads it, a key-up translates it once.
struct keyboard {
    std::vector<zov::ansistring> released; // the translation at every key-up

    // The key is marked down before the read, so the rebuilt chord covers it together with the
    // keys still held.
    void press(int key) {
        zov::setkeydown(key, true);
        zov::brlchord.clear();
        zov::readchord();
    }
    // The translation uses the stored chord, not the key state, so the dot of the key just
    // released still counts. Emptying the chord afterwards makes a further release, with no press
    // between, translate "".
    void release(int key) {
        zov::setkeydown(key, false);
        released.push_back(zov::translatechord(zov::brlchord));
        zov::brlchord.clear();
    }
};

class chordtest : public ::testing::Test {
  protected:
    // Two entries share dots 14 and one lists its dots as 61, so the cases can show that the first
    // match wins and that dots are compared in order. The name and the file must be in place
    // before the load.
    void SetUp() override {
        zovtest::cleartables();
        zov::brailletablename = zovtest::testfilename(".ebt");
        zovtest::writefile(zov::brailletablename, zovtest::joinlines({
                                                      "[prefixes]",
                                                      "#cap=6",
                                                      "#num=3456",
                                                      "[characters]",
                                                      "a=1",
                                                      "b=12",
                                                      "first=14",
                                                      "second=14",
                                                      "misordered=61",
                                                      "-=36",
                                                      "[#cap]",
                                                      "A=1",
                                                      "[#num]",
                                                      "1=1",
                                                  }));
        zov::loadbrailletable();
    }
    void TearDown() override { zov::releaseallkeys(); }
};

TEST_F(chordtest, readchordwritesthedotsheldinascendingorder) {
    struct heldcase {
        std::vector<int> keys; // pressed in this order, each followed by a character event
        const char* chord;
    };
    // The order of pressing must not show: L then F gives "16", as F then L does. Space gives a
    // blank only while no dot key is held.
    const std::vector<heldcase> cases = {
        {{keyf}, "1"},
        {{keyf, keyl}, "16"},
        {{keyl, keyf}, "16"},
        {{keyf, keyd, keys, keyj, keyk, keyl}, "123456"},
        {{keys, keyd, keyf}, "123"},
        {{keyd, keyf, keys}, "123"},
        {{keyk, keyd}, "25"},
        {{zov::vk::space, keyf}, "1"},
        {{keyf, zov::vk::space}, "1"},
        {{zov::vk::shift, keyj}, "4"},
        {{zov::vk::space}, " "},
        {{keya}, ""},
        {{zov::vk::space, keya}, " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "chord " << c.chord);
        // Keys left down by the previous case would add their dots to this one.
        zov::releaseallkeys();
        keyboard board;
        for (int key : c.keys)
            board.press(key);
        EXPECT_EQ(zov::brlchord, c.chord);
    }
}

TEST_F(chordtest, akeywithoutdotsendstheprefixbutspacewithdotsdoesnot) {
    struct prefixcase {
        std::vector<int> keys;
        const char* prefixafter;
    };
    const std::vector<prefixcase> cases = {
        {{keyf}, "#num"}, {{keyf, zov::vk::space}, "#num"}, {{zov::vk::space}, ""},
        {{keya}, ""},     {{zov::vk::enter}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "expect prefix " << c.prefixafter);
        zov::releaseallkeys();
        zov::brlprefix = "#num";
        // Nothing is translated here, so a change of prefix can come only from reading the chord.
        // F then Space keeps "#num" because dot 1 is still held; Space alone drops it.
        for (int key : c.keys) {
            zov::setkeydown(key, true);
            zov::readchord();
        }
        EXPECT_EQ(zov::brlprefix, c.prefixafter);
    }
}

TEST_F(chordtest, translationfollowstheprefixstate) {
    struct sequencecase {
        const char* what;
        std::vector<zov::ansistring> chords;
        std::vector<zov::ansistring> texts;
        const char* prefixafter;
    };
    // With the capital sign, "6" selects #cap and gives no text, the first "1" gives "A" and drops
    // the prefix, and the second "1" gives "a". Under #num the prefix survives each digit, and a
    // chord missing from that section gives nothing instead of its plain character.
    const std::vector<sequencecase> cases = {
        {"plain characters", {"1", "12"}, {"a", "b"}, ""},
        {"first entry wins among duplicates", {"14"}, {"first"}, ""},
        {"dots 3 and 6 give a dash", {"36"}, {"-"}, ""},
        {"space gives a blank", {" "}, {" "}, ""},
        {"capital sign lasts one character", {"6", "1", "1"}, {"", "A", "a"}, ""},
        {"capital sign stays without a match", {"6", "12", "1"}, {"", "", "A"}, ""},
        {"number sign lasts until space",
         {"3456", "1", "1", " ", "1"},
         {"", "1", "1", " ", "a"},
         ""},
        {"no fall-back to plain writing", {"3456", "12", "36"}, {"", "", ""}, "#num"},
        {"a prefix replaces another", {"3456", "6", "1"}, {"", "", "A"}, ""},
        {"prefixes are recognised before characters", {"6", "3456", "1"}, {"", "", "1"}, "#num"},
        {"the same digits in another order never match", {"16"}, {""}, ""},
        {"an unknown chord changes nothing", {"6", "2"}, {"", ""}, "#cap"},
        {"the empty chord gives nothing", {""}, {""}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zov::brlprefix.clear();
        std::vector<zov::ansistring> texts;
        for (const auto& chord : c.chords)
            texts.push_back(zov::translatechord(chord));
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(zov::brlprefix, c.prefixafter);
    }
}

TEST_F(chordtest, anentrywithemptydotsanswerstheemptychord) {
    // The empty chord has no special treatment: it matches an entry whose dots are empty. The file
    // keeps its name, so it must be loaded again to replace the table from SetUp.
    zovtest::writefile(zov::brailletablename, "[characters]\nnothing=\n");
    zov::loadbrailletable();
    EXPECT_EQ(zov::translatechord(""), "nothing");
}

TEST_F(chordtest, thefirstreleasetranslatesthechordandthenexttheemptyone) {
    struct strokecase {
        const char* what;
        std::vector<std::pair<char, int>> events; // 'd' down, 'u' up
        std::vector<zov::ansistring> released;
    };
    // In the last case F and D build "12", and releasing D gives "b". Pressing J while F is still
    // down builds "14", so releasing F gives "first", and releasing J finds the chord already
    // emptied.
    const std::vector<strokecase> cases = {
        {"J then F, release J then F",
         {{'d', keyj}, {'d', keyf}, {'u', keyj}, {'u', keyf}},
         {"first", ""}},
        {"S and L: the dash", {{'d', keys}, {'d', keyl}, {'u', keyl}, {'u', keys}}, {"-", ""}},
        {"capital sign then a", {{'d', keyl}, {'u', keyl}, {'d', keyf}, {'u', keyf}}, {"", "A"}},
        {"space alone", {{'d', zov::vk::space}, {'u', zov::vk::space}}, {" "}},
        {"space held with F",
         {{'d', zov::vk::space}, {'d', keyf}, {'u', keyf}, {'u', zov::vk::space}},
         {"a", ""}},
        {"a dot added after a release starts a new chord",
         {{'d', keyf}, {'d', keyd}, {'u', keyd}, {'d', keyj}, {'u', keyf}, {'u', keyj}},
         {"b", "first", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zov::releaseallkeys();
        zov::brlprefix.clear();
        // A new keyboard for each case starts with no recorded translations.
        keyboard board;
        for (const auto& [kind, key] : c.events) {
            if (kind == 'd')
                board.press(key);
            else
                board.release(key);
        }
        EXPECT_EQ(board.released, c.released);
    }
}

} // namespace
