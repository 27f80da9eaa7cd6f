/*
 * Checks what printing puts on the screen, what it hands to speech and how long it waits. The
 * fixture runs each test on a blank screen with a fake host that records sleeps and message
 * deliveries, and gathers logged events as strings, so one print call can be judged by its text,
 * cursor, sleeps and speech together. Number formatting is tested without the fixture, from a
 * value and the global decimal separator.
 */
#include "runtime/host.h"
#include "runtime/print.h"
#include "runtime/screen.h"
#include "speech/speaking.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

namespace {

struct printfixture : testing::Test {
    zovtest::fakehost host;
    std::vector<std::string> said;
    printfixture() {
        zov::blankscreen();
        zov::seteventlog([this](std::string_view kind, const zov::ansistring& text) {
            // Kind and text are joined, so a spoken 12 is recorded as "speak:12".
            said.push_back(std::string(kind) + ":" + text);
        });
    }
    // The callback captures this, so it is taken out before the fixture's members go; a later
    // event would otherwise write to a dead vector.
    ~printfixture() override { zov::seteventlog(nullptr); }
};

struct pausecase {
    std::string text;
    std::vector<int> sleeps;
    std::vector<std::string> said;
};

// WithParamInterface adds just the parameter; TestWithParam would bring in testing::Test a second
// time beside the fixture's own.
class pauses : public printfixture, public testing::WithParamInterface<pausecase> {};

TEST_P(pauses, waitthenspeaktherest) {
    const auto& c = GetParam();
    zov::printstring(c.text, 0);
    EXPECT_EQ(host.loop.sleeps, c.sleeps) << c.text;
    EXPECT_EQ(said, c.said) << c.text;
    // The screen always shows the text unchanged, marks included.
    EXPECT_EQ(zov::screenlines()[0].substr(0, c.text.size()), c.text);
    // Pauses deliver no messages.
    EXPECT_EQ(host.loop.deliveries, 0);
}

// A mark pauses for 300 only ahead of the first spoken character, and blanks or control characters
// before it are passed over. In " . a" the dot gives one pause and the rest is spoken with its
// space; in "a." and "  hello, world" the marks come too late to pause.
INSTANTIATE_TEST_SUITE_P(printstring, pauses,
                         testing::Values(pausecase{",", {300}, {}}, pausecase{"", {}, {}},
                                         pausecase{";,chce\x9A ukon\xE8i\x9D?",
                                                   {300, 300},
                                                   {"speak:chce\x9A ukon\xE8i\x9D?"}},
                                         pausecase{" . a", {300}, {"speak: a"}},
                                         pausecase{"...?x", {300, 300, 300, 300}, {"speak:x"}},
                                         pausecase{"  hello, world", {}, {"speak:  hello, world"}},
                                         pausecase{"\t\x01,x", {300}, {"speak:x"}},
                                         pausecase{"   ", {}, {"speak:   "}},
                                         pausecase{"a.", {}, {"speak:a."}}));

TEST_F(printfixture, emptytextmovestothenextlineandsaysnothing) {
    zov::printstring("", 0);
    EXPECT_EQ(zov::screencursor.row(), 1);
    EXPECT_EQ(zov::screenlines()[0], std::string(80, ' '));
    EXPECT_TRUE(said.empty());
}

TEST_F(printfixture, numbersareshownandspokenwithoutpauses) {
    zov::printnumber(2, 12);
    EXPECT_EQ(zov::screenlines()[0].substr(0, 3), "12 ");
    // "12 " ends at column 3; mode 2 then moves on to column 8, where the next number starts.
    EXPECT_EQ(zov::screencursor.column(), 8);
    zov::printnumber(0, -3);
    EXPECT_EQ(zov::screenlines()[0].substr(8, 3), "-3 ");
    EXPECT_EQ(said, (std::vector<std::string>{"speak:12", "speak:-3"}));
    EXPECT_TRUE(host.loop.sleeps.empty());
}

struct numbercase {
    double value;
    char separator;
    const char* text;
};

class numbers : public testing::TestWithParam<numbercase> {};

TEST_P(numbers, format) {
    zov::decimalseparator = GetParam().separator;
    EXPECT_EQ(zov::formatnumber(GetParam().value), GetParam().text);
    // The separator is global, so it is put back for the tests that run after this one.
    zov::decimalseparator = '.';
}

// Fifteen significant digits are kept: 0.1 + 0.2 rounds to 0.3 and 123456789012345 prints in full,
// while 1e15 would need a sixteenth digit and takes the exponent form. Negative zero loses its
// sign.
INSTANTIATE_TEST_SUITE_P(
    formatnumber, numbers,
    testing::Values(numbercase{21, '.', "21"}, numbercase{-3, '.', "-3"}, numbercase{0, '.', "0"},
                    numbercase{-0.0, '.', "0"}, numbercase{0.5, '.', "0.5"},
                    numbercase{0.5, ',', "0,5"}, numbercase{-2.25, ',', "-2,25"},
                    numbercase{1.0 / 3, '.', "0.333333333333333"},
                    numbercase{123456789012345, '.', "123456789012345"},
                    numbercase{1e15, '.', "1E15"}, numbercase{1.5e-7, '.', "1.5E-7"},
                    numbercase{0.0001, '.', "0.0001"}, numbercase{0.1 + 0.2, '.', "0.3"}));

} // namespace
