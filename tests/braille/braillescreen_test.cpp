/*
 * Checks which part of a text line a braille display shows, and how the terminal drives such a
 * display. The first half sets a width and a line on the window object, pans it and compares its
 * cells and cursor. The second half replaces the real display with a recording one and plays its
 * side by calling its callbacks, then delivering the loop's messages. Output goes the other way:
 * printed text ends up as "show" entries in a shared call list, which the fixture empties for each
 * test. A display has to be taken and report its width before anything is shown on it.
 */
#include "braille/brailleline.h"
#include "braille/braillescreen.h"
#include "runtime/host.h"
#include "runtime/screen.h"
#include "runtime/services.h"
#include "support/fakes.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// --- The window over one line ------------------------------------------------------------------

struct linecase {
    const char* what;
    std::string text;
    // Counted from 0 and allowed to equal the text length, which puts the cursor just after the
    // text; -1 means no cursor.
    int cursor;
    int width;
    std::string pans;     // L and R, each a pan key
    std::string pansdone; // + for a pan that moved, - for one at the edge
    std::string cells;    // what the window shows, blanks after it left out
    // Counted from the left edge of the window, or -1 when there is no cursor or it lies outside
    // the window.
    int cursorcell;
};

class brailleline : public testing::TestWithParam<linecase> {};

TEST_P(brailleline, showsitswindow) {
    const linecase& c = GetParam();
    zov::brailleline line;
    line.setwidth(c.width);
    line.setline(c.text, c.cursor);
    std::string done;
    // Each pan adds one sign, so the finished string shows which of the moves was refused and not
    // just how many.
    for (char pan : c.pans)
        done += (pan == 'L' ? line.panleft() : line.panright()) ? '+' : '-';
    EXPECT_EQ(done, c.pansdone) << c.what;
    const std::string cells = line.cells();
    EXPECT_EQ(cells.size(), static_cast<size_t>(c.width)) << c.what;
    // The cells are padded to the full width, so trailing blanks are cut before comparing. For an
    // all-blank window find_last_not_of gives npos, and npos + 1 wraps to 0, which yields the
    // empty string.
    EXPECT_EQ(cells.substr(0, cells.find_last_not_of(' ') + 1), c.cells) << c.what;
    EXPECT_EQ(line.cursorcell(), c.cursorcell) << c.what;
}

// The two halves differ so that a 40-cell window shows by its letters where it stands. With the
// cursor at 45 the window starts at 40, shows the b half and has the cursor in cell 45 - 40 = 5.
const std::string eighty = std::string(40, 'a') + std::string(40, 'b');

// Windows start at multiples of the width. Ten characters on four cells give starts 0, 4 and 8, so
// the third pan right is refused and "ij" remains. A cursor at 4 after "abcd" opens the window at
// 4, blank, with the cursor in cell 0.
INSTANTIATE_TEST_SUITE_P(
    braille, brailleline,
    testing::Values(
        linecase{"short line, cursor after it", "hello", 5, 40, "", "", "hello", 5},
        linecase{"the window holds the cursor", eighty, 45, 40, "", "", std::string(40, 'b'), 5},
        linecase{"pan left and back", eighty, 45, 40, "LR", "++", std::string(40, 'b'), 5},
        linecase{"no pan past either edge", eighty, -1, 40, "LRR", "-+-", std::string(40, 'b'), -1},
        linecase{"cursor outside the window", eighty, 45, 40, "L", "+", std::string(40, 'a'), -1},
        linecase{"narrow display, three windows", "abcdefghij", -1, 4, "RRR", "++-", "ij", -1},
        linecase{"a cursor past the text has a cell", "abcd", 4, 4, "", "", "", 0},
        linecase{"wider than the line", eighty, 79, 100, "R", "-", eighty, 79},
        linecase{"an empty line", "", -1, 40, "LR", "--", "", -1}));

// Setting an identical line and cursor must not undo the reader's pan, so the offset stays 0.
// Moving just the cursor to 50 counts as new and brings the window back to offset 40.
TEST(brailleline, thesamelineagainkeepsthepanandanewonefollowsthecursor) {
    zov::brailleline line;
    line.setwidth(40);
    line.setline(eighty, 45);
    ASSERT_TRUE(line.panleft());
    line.setline(eighty, 45);
    EXPECT_EQ(line.offset(), 0);
    line.setline(eighty, 50);
    EXPECT_EQ(line.offset(), 40);
}

// --- The terminal on the display ---------------------------------------------------------------

std::vector<std::string> calls;

// A display that records what the terminal asks of it.
class fakedisplay final : public zov::brailledisplay {
  public:
    void take() override { calls.push_back("take"); }
    void release() override { calls.push_back("release"); }
    void close() override { calls.push_back("close"); }
    // Trailing blanks are cut as in the window test, so an entry reads "show first @5" whatever
    // the width of the display.
    void show(const zov::ansistring& cells, int cursor) override {
        calls.push_back("show " + cells.substr(0, cells.find_last_not_of(' ') + 1) + " @" +
                        std::to_string(cursor));
    }
};

struct braillescreen : testing::Test {
    zovtest::fakehost host;
    // Not owned: the object belongs to the terminal once setbrailledisplay has it. The pointer is
    // kept so that tests can call the display's callbacks.
    fakedisplay* display = nullptr;
    std::vector<std::string> logged;
    // The state set here is global, so it is brought to a known start: blank screen, braille on,
    // no window with the keys. The raw pointer is taken before the move, which empties the
    // unique_ptr.
    braillescreen() {
        calls.clear();
        zov::seteventlog([this](std::string_view kind, const zov::ansistring& text) {
            logged.push_back(std::string(kind) + " " + text);
        });
        zov::blankscreen();
        zov::brailledisplayon = true;
        zov::braillefocus(false);
        auto engine = std::make_unique<fakedisplay>();
        display = engine.get();
        zov::setbrailledisplay(std::move(engine));
    }
    // The event log's function captures this fixture, so it must be removed before the fixture is
    // gone.
    ~braillescreen() override {
        zov::setbrailledisplay(nullptr);
        zov::braillefocus(false);
        zov::seteventlog(nullptr);
        zov::brailleshowscreenagain();
    }
    // The display taken, 40 cells wide, the calls so far forgotten.
    void taken() {
        // The terminal asks for the display when it gets the focus, and ontaken is the display's
        // answer. Clearing the list last leaves a test only the calls it causes itself.
        zov::braillefocus(true);
        display->ontaken(40);
        host.loop.delivermessages();
        calls.clear();
    }
    void press(zov::braillekey::kind what, unsigned value = 0) {
        display->onkey({what, value});
        host.loop.delivermessages();
    }
    // The mode says what follows the text: 0 ends the line, 1 leaves the cursor after it so that
    // the next text goes on in the same row.
    static void print(const std::string& text, std::uint8_t mode = 0) {
        zov::printmode = mode;
        zov::writescreen(text);
        zov::brailleshowscreen();
    }
    std::string lastshown() const { return calls.empty() ? "" : calls.back(); }
};

TEST_F(braillescreen, takesthedisplayonlywhileonewindowhasthekeysandbrailleison) {
    EXPECT_TRUE(calls.empty());
    zov::braillefocus(true);
    zov::braillefocus(true);
    zov::braillefocus(false);
    zov::setbrailledisplayon(false);
    zov::braillefocus(true);
    zov::setbrailledisplayon(true);
    zov::setbrailledisplayon(false);
    // Repeated focus asks only once, and turning braille on or off without the focus calls
    // nothing. Losing the focus releases the display, while turning braille off closes it.
    EXPECT_EQ(calls, (std::vector<std::string>{"take", "release", "take", "close"}));
}

TEST_F(braillescreen, showsthelinewherethelasttextendedwiththecursorafterit) {
    print("before");
    taken();
    print("first", 0);
    EXPECT_EQ(lastshown(), "show first @5");
    // A full line: the cursor on its last character, in the window that holds it.
    print(std::string(80, 'y'), 0);
    // The row has 80 columns, so the cursor stays on column 79, which is cell 79 - 40 = 39 of the
    // second window.
    EXPECT_EQ(lastshown(), "show " + std::string(40, 'y') + " @39");
    print("x", 1);
    EXPECT_EQ(lastshown(), "show x @1");
    // The x before it kept the row open, so these 80 characters start in column 1. 79 of them fill
    // the row and the last one lands alone on the next.
    print(std::string(80, 'z'), 0); // wraps: it ends on the next row
    EXPECT_EQ(lastshown(), "show z @1");
}

TEST_F(braillescreen, nothingisshownbeforethedisplayistaken) {
    zov::braillefocus(true);
    print("early");
    EXPECT_EQ(calls, std::vector<std::string>{"take"});
    display->ontaken(20);
    host.loop.delivermessages();
    // Text printed before the display was ready is not lost: it is shown as soon as the width is
    // known.
    EXPECT_EQ(lastshown(), "show early @5");
}

TEST_F(braillescreen, linekeysmoveoverthescreenlinesandclickattheedge) {
    print("top");
    print("second");
    taken();
    press(zov::braillekey::lineup);
    // The cursor is in the row of the last text, so any other row is shown with -1.
    EXPECT_EQ(lastshown(), "show top @-1");
    press(zov::braillekey::lineup);
    EXPECT_EQ(host.waves.log.size(), 1u) << "the edge clicks";
    press(zov::braillekey::linedown);
    EXPECT_EQ(lastshown(), "show second @6");
    // A new text brings the display back to it.
    press(zov::braillekey::lineup);
    print("third");
    EXPECT_EQ(lastshown(), "show third @5");
}

TEST_F(braillescreen, awindowslineisshownuntilthescreenagain) {
    print("screen");
    taken();
    std::vector<int> moves;
    // While a window's own line is shown, the line keys go to this function as -1 or 1 instead of
    // moving over the screen. Printing still changes the screen, but the display follows only
    // after brailleshowscreenagain.
    zov::brailleshowline("reviewed", 2, [&](int step) { moves.push_back(step); });
    EXPECT_EQ(lastshown(), "show reviewed @2");
    press(zov::braillekey::lineup);
    press(zov::braillekey::linedown);
    EXPECT_EQ(moves, (std::vector<int>{-1, 1}));
    print("printed meanwhile");
    EXPECT_EQ(lastshown(), "show reviewed @2");
    zov::brailleshowscreenagain();
    EXPECT_EQ(lastshown(), "show printed meanwhile @17");
}

TEST_F(braillescreen, keyboardkeysgointokeybufferasthechordkeyboardsdo) {
    taken();
    struct keycase {
        zov::braillekey::kind what;
        unsigned value;
        std::string typed;
    };
    // Characters go in unchanged, while dot patterns are translated: no dots give a space, 0x40 a
    // backspace and 0x80 Enter.
    for (const keycase& c :
         {keycase{zov::braillekey::character, 'x', "x"},
          keycase{zov::braillekey::character, 0x08, "\x08"}, keycase{zov::braillekey::dots, 0, " "},
          keycase{zov::braillekey::dots, 0x40, "\x08"},
          keycase{zov::braillekey::dots, 0x80, "\r"}}) {
        zov::keybuffer.clear();
        press(c.what, c.value);
        EXPECT_EQ(zov::keybuffer, c.typed);
    }
    // The log joins kind and text with a blank, so a "stop" event without text reads "stop ". It
    // comes first, from the first key pressed.
    EXPECT_EQ(logged.front(), "stop ");
}

TEST_F(braillescreen, aproblemisloggedonceandkeysbeforethedisplayistakendonothing) {
    zov::braillefocus(true);
    display->onproblem("no braille display: Connection refused");
    display->onproblem("no braille display: Connection refused");
    display->onkey({zov::braillekey::character, 'x'});
    zov::keybuffer.clear();
    host.loop.delivermessages();
    // The same message arrived twice but gives one entry, so a display that keeps failing does not
    // fill the log.
    EXPECT_EQ(logged, std::vector<std::string>{"braille no braille display: Connection refused"});
    EXPECT_EQ(zov::keybuffer, "");
}

} // namespace
