/*
 * Pins down how text lands on a screen of 24 rows by 80 columns: where it wraps, when rows scroll
 * off the top and where the cursor ends. The screen, its cursor and the print mode are global, so
 * a test first blanks the screen and places the cursor, then sets the mode and writes. The first
 * tests read the rows and the cursor back; the later ones check the change record that a write
 * leaves behind, which must describe positions as they are after any scrolling.
 */
#include "runtime/screen.h"
#include "runtime/services.h"

#include <gtest/gtest.h>

namespace {

using zov::screencursor;
using zov::screenlines;

struct placed {
    int column, row;
};

// Blanking comes first, so that the position set afterwards is the one the write starts from.
// Column 80, just past the last cell, is a valid place too.
void startat(placed at) {
    zov::blankscreen();
    screencursor.setcolumn(static_cast<std::uint8_t>(at.column));
    screencursor.setrow(static_cast<std::uint8_t>(at.row));
}

void write(const std::string& text, std::uint8_t mode) {
    // writescreen takes the mode from this global, not as an argument, so it has to be set before
    // the call.
    zov::printmode = mode;
    zov::writescreen(text);
}

struct cursorcase {
    const char* what;
    placed from;
    std::string text;
    std::uint8_t mode;
    placed to;
};

class cursormoves : public testing::TestWithParam<cursorcase> {};

TEST_P(cursormoves, endswhereexpected) {
    const auto& c = GetParam();
    startat(c.from);
    write(c.text, c.mode);
    EXPECT_EQ(screencursor.column(), c.to.column) << c.what;
    EXPECT_EQ(screencursor.row(), c.to.row) << c.what;
    // Every touched line is padded to exactly 80 characters.
    for (const auto& line : screenlines())
        EXPECT_TRUE(line.empty() || line.size() == 80u) << c.what;
}

// Mode 0 ends the line, mode 1 leaves the cursor after the text and mode 2 goes on to a tab stop,
// staying put if it is on one, as at 16 and 72; from 73 on it starts a new row. Mode 7 still
// advances over its two characters, from 4 to 6, but adds no move of its own. The 200 characters
// at row 23 fill two rows and 40 columns, scrolling twice.
INSTANTIATE_TEST_SUITE_P(
    writescreen, cursormoves,
    testing::Values(cursorcase{"empty text, mode 0", {5, 3}, "", 0, {0, 4}},
                    cursorcase{"mode 1 stays after text", {0, 0}, "abc", 1, {3, 0}},
                    cursorcase{"fills to column 80", {70, 2}, "0123456789", 1, {80, 2}},
                    cursorcase{"tab: 25 to 26", {0, 0}, std::string(25, 'x'), 2, {26, 0}},
                    cursorcase{"tab: 13 to 16", {0, 0}, std::string(13, 'x'), 2, {16, 0}},
                    cursorcase{"tab: 7 to 8", {0, 0}, std::string(7, 'x'), 2, {8, 0}},
                    cursorcase{"tab: 9 to 10", {0, 0}, std::string(9, 'x'), 2, {10, 0}},
                    cursorcase{"tab: 16 stays", {0, 0}, std::string(16, 'x'), 2, {16, 0}},
                    cursorcase{"tab: 72 stays", {0, 0}, std::string(72, 'x'), 2, {72, 0}},
                    cursorcase{"tab: 73 starts a line", {0, 0}, std::string(73, 'x'), 2, {0, 1}},
                    cursorcase{"tab: 80 starts a line", {0, 0}, std::string(80, 'x'), 2, {0, 1}},
                    cursorcase{"mode 0 on the bottom scrolls", {0, 23}, "x", 0, {0, 23}},
                    cursorcase{"wrap 200 at row 23", {0, 23}, std::string(200, 'x'), 1, {40, 23}},
                    cursorcase{"other modes do nothing", {4, 1}, "ab", 7, {6, 1}}));

TEST(writescreen, placestextandpadsline) {
    startat({3, 1});
    write("abc", 1);
    // The three columns left of the cursor become spaces, and 3 + 3 + 74 makes 80. Rows that were
    // not written to stay empty strings, not rows of spaces.
    EXPECT_EQ(screenlines()[1], "   abc" + std::string(74, ' '));
    EXPECT_EQ(screenlines()[0], "");
    EXPECT_EQ(screenlines()[2], "");
}

TEST(writescreen, emptytextfillsthelineanditsbottomrowscrolls) {
    startat({0, 23});
    write("top", 0); // scrolls: "top" moves to row 22
    write("", 0);    // pads row 23, scrolls again
    EXPECT_EQ(screenlines()[21], "top" + std::string(77, ' '));
    EXPECT_EQ(screenlines()[22], std::string(80, ' '));
    // The row that scrolling brings in at the bottom is an empty string until something is written
    // there.
    EXPECT_EQ(screenlines()[23], "");
    EXPECT_EQ(screenlines().size(), 24u);
}

TEST(writescreen, wrapsandscrollsalongtext) {
    startat({0, 23});
    std::string text;
    // Changing letters, unlike a repeated one, show up a row that lands in the wrong order or
    // loses a character: the 200 split into 80, 80 and 40.
    for (int i = 0; i < 200; ++i)
        text += static_cast<char>('a' + i % 26);
    write(text, 1);
    EXPECT_EQ(screenlines()[21], text.substr(0, 80));
    EXPECT_EQ(screenlines()[22], text.substr(80, 80));
    EXPECT_EQ(screenlines()[23], text.substr(160) + std::string(40, ' '));
}

TEST(writescreen, textafterthelastcolumnstartsonthenextline) {
    startat({0, 0});
    write(std::string(80, 'x'), 1);
    // Filling the last cell does not wrap by itself; the cursor waits at column 80, and the next
    // text makes the move to a new row.
    ASSERT_EQ(screencursor.column(), 80);
    write("next", 1);
    EXPECT_EQ(screenlines()[0], std::string(80, 'x'));
    EXPECT_EQ(screenlines()[1].substr(0, 5), "next ");
    EXPECT_EQ(screencursor.column(), 4);
    EXPECT_EQ(screencursor.row(), 1);
}

TEST(writescreen, overwritesfromthecursoronly) {
    startat({0, 0});
    write("hello world", 1);
    screencursor.setcolumn(6);
    write("WORLD", 1);
    EXPECT_EQ(screenlines()[0].substr(0, 11), "hello WORLD");
}

TEST(resetscreen, keepsrowandtextandresetssounddefaults) {
    startat({0, 5});
    write("kept", 1);
    // Values other than 1, so that the reset to 1 can be seen.
    zov::lastwaveset = 7;
    zov::lastduration = 300;
    zov::resetscreen();
    EXPECT_EQ(screencursor.column(), 0);
    EXPECT_EQ(screencursor.row(), 5);
    EXPECT_EQ(screenlines()[5].substr(0, 4), "kept");
    EXPECT_EQ(zov::lastwaveset, 1);
    EXPECT_EQ(zov::lastduration, 1);
}

} // namespace

// What a window learns of each change: where the written text lies now and which lines scrolled
// off the top.
struct changecase {
    const char* what;
    placed from;
    std::string text;
    std::uint8_t mode;
    // Both are places after scrolling: text begun on row 23 that scrolls the screen once is
    // recorded as starting on row 22.
    placed start, end;
    std::size_t scrolled;
    std::string kept; // the part of the text still on the screen
};

class screenchanges : public testing::TestWithParam<changecase> {};

TEST_P(screenchanges, tellwherethetextlies) {
    const auto& c = GetParam();
    startat(c.from);
    write(c.text, c.mode);
    const zov::screenchange& change = zov::lastscreenchange();
    EXPECT_FALSE(change.blanked) << c.what;
    EXPECT_EQ(change.startcolumn, c.start.column) << c.what;
    EXPECT_EQ(change.startrow, c.start.row) << c.what;
    EXPECT_EQ(change.endcolumn, c.end.column) << c.what;
    EXPECT_EQ(change.endrow, c.end.row) << c.what;
    EXPECT_EQ(change.scrolledoff.size(), c.scrolled) << c.what;
    EXPECT_EQ(change.text, c.kept) << c.what;
    // The recorded place holds the text (a text on one row only).
    if (c.start.row == c.end.row && !c.kept.empty()) {
        // Reading the screen at the recorded place proves that the row was corrected for
        // scrolling; a text over several rows would need cutting up first.
        EXPECT_EQ(screenlines()[c.start.row].substr(c.start.column, c.kept.size()), c.kept)
            << c.what;
    }
}

// The end is where the text stops, before the mode moves the cursor on: "abc" in mode 0 ends at
// column 3 of its own row. In the bottom row case ten characters fit on row 23 and ten wrap, which
// scrolls once, and mode 0 scrolls again, so the start moves from row 23 to 21. The longest text
// has 26 rows, of which two are lost, so its start is held at the top left corner and 24 rows are
// kept.
INSTANTIATE_TEST_SUITE_P(
    writescreen, screenchanges,
    testing::Values(
        changecase{"mode 0 mid-screen", {0, 3}, "abc", 0, {0, 3}, {3, 3}, 0, "abc"},
        changecase{"mode 1 after text", {5, 0}, "ab", 1, {5, 0}, {7, 0}, 0, "ab"},
        changecase{"mode 0 on the bottom row", {2, 23}, "xy", 0, {2, 22}, {4, 22}, 1, "xy"},
        changecase{"wraps mid-screen",
                   {70, 1},
                   std::string(20, 'w'),
                   1,
                   {70, 1},
                   {10, 2},
                   0,
                   std::string(20, 'w')},
        changecase{"wraps on the bottom row",
                   {70, 23},
                   std::string(20, 'w'),
                   0,
                   {70, 21},
                   {10, 22},
                   2,
                   std::string(20, 'w')},
        changecase{
            "at column 80 starts on the next row", {80, 0}, "next", 1, {0, 1}, {4, 1}, 0, "next"},
        changecase{"longer than the screen",
                   {0, 0},
                   std::string(26 * 80, 'l'),
                   1,
                   {0, 0},
                   {80, 23},
                   2,
                   std::string(24 * 80, 'l')},
        changecase{"empty text", {4, 5}, "", 0, {4, 5}, {4, 5}, 0, ""}));

TEST(writescreen, keepsthelinesthatscrolledoff) {
    startat({0, 0});
    write("first", 0);
    write("second", 0);
    // Jumps over the untouched rows, so that "first" is still on row 0 when the bottom is reached.
    screencursor.setrow(23);
    write("bottom", 1);
    // "bottom" left the cursor at column 6, so 74 characters fit on row 23 and 6 go to a new row;
    // that one scroll pushes out row 0.
    write(std::string(80, 'x'), 1); // wraps, then scrolls once
    const zov::screenchange& change = zov::lastscreenchange();
    ASSERT_EQ(change.scrolledoff.size(), 1u);
    EXPECT_EQ(change.scrolledoff[0], "first" + std::string(75, ' '));
    zov::blankscreen();
    EXPECT_TRUE(zov::lastscreenchange().blanked);
    EXPECT_TRUE(zov::lastscreenchange().scrolledoff.empty());
}
