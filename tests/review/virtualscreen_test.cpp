#include "input/keystate.h"
#include "support/keys.h"
#include "support/recorder.h"
#include "review/virtualscreen.h"
#include "runtime/memory.h"
#include "runtime/print.h"
#include "runtime/screen.h"
#include "runtime/services.h"
#include "speech/speaking.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using reviewtest::padded;
using strings = std::vector<std::string>;

const strings openingsounds{"tone:300 450 set 5 100 ms", "speak-nowait:Screen"};
const strings closingsounds{"tone:300 450 set 5 100 ms", "speak:end of screen"};

// The window on a screen with three written lines; every other line was never written.
struct virtualscreen : ::testing::Test {
    reviewtest::recorder record;
    zov::TForm6 form;

    virtualscreen() {
        form.FormCreate();
        zov::speechready = true;
        zov::edgereached = false;
        zov::ramimage.fill(0);
        zov::keybuffer.clear();
        zov::blankscreen();
        zov::printmode = 0;
        zov::writescreen("alpha beta, gamma");
        zov::writescreen("second line");
        zov::screencursor.setrow(23);
        zov::printmode = 1; // stay on the last row: a new line would scroll
        zov::writescreen("last");
    }
    ~virtualscreen() override {
        zov::speechready = false;
        zov::releaseallkeys();
    }

    // Opens the window and runs `inside` while it is open; closes it with Esc unless `inside`
    // did. Returns what was said and sounded in between, without the opening and the closing.
    strings review(const std::function<void()>& inside) {
        reviewtest::whenopen(&form, [&] {
            inside();
            if (form.isVisible())
                reviewtest::type(form.virtualscrmemo, "Esc");
            if (form.isVisible()) {
                ADD_FAILURE() << "Esc did not close the window";
                form.reject();
            }
        });
        zov::showvirtualscreen();
        strings heard = record.timeline;
        EXPECT_GE(heard.size(), openingsounds.size() + closingsounds.size());
        if (heard.size() < openingsounds.size() + closingsounds.size())
            return heard;
        const auto opening = static_cast<std::ptrdiff_t>(openingsounds.size());
        const auto closing = static_cast<std::ptrdiff_t>(closingsounds.size());
        EXPECT_EQ(strings(heard.begin(), heard.begin() + opening), openingsounds);
        EXPECT_EQ(strings(heard.end() - closing, heard.end()), closingsounds);
        return strings(heard.begin() + opening, heard.end() - closing);
    }
    strings review(const std::string& strokes) {
        return review([&] { reviewtest::type(form.virtualscrmemo, strokes); });
    }
};

TEST_F(virtualscreen, opensonacopyofthescreenandannouncesopeningandclosing) {
    zov::keybuffer = "\x81";
    std::string shown;
    review([&] {
        shown = form.virtualscrmemo->toPlainText().toStdString();
        EXPECT_TRUE(form.virtualscrmemo->hasFocus());
        EXPECT_EQ(form.virtualscrmemo->textCursor().position(), 0);
        EXPECT_EQ(form.virtualscrmemo->lineWrapMode(), QPlainTextEdit::NoWrap);
    });
    EXPECT_EQ(zov::keybuffer, "");
    std::string expected = padded("alpha beta, gamma") + "\n" + padded("second line") + "\n";
    for (int row = 2; row < 23; ++row)
        expected += "\n";
    expected += padded("last") + "\n";
    EXPECT_EQ(shown, expected);
}

TEST_F(virtualscreen, everywayofclosingendswiththechordandtext30) {
    const std::vector<std::pair<const char*, std::function<void()>>> closings{
        {"Esc", [&] { reviewtest::type(form.virtualscrmemo, "Esc"); }},
        {"close button", [&] { form.closebitbtn->click(); }},
        {"close box", [&] { form.close(); }},
    };
    for (const auto& [name, close] : closings) {
        record.timeline.clear();
        EXPECT_EQ(review(close), strings{}) << name;
        EXPECT_FALSE(form.isVisible()) << name;
    }
}

struct reviewcase {
    const char* strokes;
    strings heard;
};

TEST_F(virtualscreen, reviewkeyssaylinescharactersandwordswithanedgeclick) {
    const std::string line0 = padded("alpha beta, gamma");
    const std::string line1 = padded("second line");
    const std::vector<reviewcase> cases{
        // Line review; the first arrival at line 0 only marks the edge, the next Up clicks.
        {"Down Up Up", {"speak:" + line1, "speak:" + line0, "click:16", "speak:" + line0}},
        // Down to the empty line after the last line break, then once more.
        {"Ctrl+End Up Down Down",
         {"speak:" + padded("last"), "speak:empty line", "click:16", "speak:empty line"}},
        {"Down Down", {"speak:" + line1, "speak:empty line"}},
        // One flag for all review keys: Up at line 0, position 0, then Left clicks at once.
        {"Up Left", {"speak:" + line0, "click:16", "char:a"}},
        // Characters: the one after the caret; the carriage return at the end of a line.
        {"Right Right", {"char:l", "char:p"}},
        {"End", {"char:CR"}},
        {"Down Home", {"speak:" + line1, "char:s"}},
        {"Ctrl+End Left Right Right", {"char:CR", "click:16"}},
        // Words: from the caret up to a blank, comma or line break.
        {"Ctrl+Right", {"speak:beta"}},
        {"Ctrl+Right Ctrl+Left", {"speak:beta", "speak:alpha"}},
        {"Down Ctrl+Right Ctrl+Left", {"speak:" + line1, "speak:line", "speak:second"}},
        {"Ctrl+Home Ctrl+Home", {"click:16"}},
        // Position reports.
        {"F2", {"speak:line 1, column 1"}},
        {"Ctrl+End F2", {"speak:line 25, column 1"}},
        {"Down End F2", {"speak:" + line1, "char:CR", "speak:line 2, column 81"}},
        {"Right Right Right F2", {"char:l", "char:p", "char:h", "speak:line 1, column 4"}},
        // Other keys say nothing.
        {"a F4", {}},
    };
    for (const auto& c : cases) {
        record.timeline.clear();
        zov::edgereached = false;
        EXPECT_EQ(review(c.strokes), c.heard) << c.strokes;
    }
}

TEST_F(virtualscreen, withoutspeechnothingissaidbutesccloses) {
    zov::speechready = false;
    EXPECT_EQ(review("Up Down Left Right Ctrl+Right F2 Esc"), strings{});
    EXPECT_EQ(record.stops, 0);
}

TEST_F(virtualscreen, everykeysilencesspeech) {
    review("Down a F2");
    EXPECT_EQ(record.stops, 3 + 1); // the three keys and Esc
}

TEST_F(virtualscreen, staysclosedwhenthememoryimagesays) {
    zov::ramimage[50730] = 1;
    zov::keybuffer = "\x81";
    bool opened = false;
    QTimer::singleShot(0, &form, [&] {
        opened = form.isVisible();
        form.reject();
    });
    zov::showvirtualscreen();
    QApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_EQ(zov::keybuffer, "\x81");
    EXPECT_EQ(record.timeline, strings{});
}

// A held key arrives as auto-repeated presses and releases; only the real release reviews.
TEST_F(virtualscreen, aheldkeyreviewsonceatitsrelease) {
    const strings heard = review([&] {
        reviewtest::press(form.virtualscrmemo, "Down");
        for (int repeat = 0; repeat < 2; ++repeat) {
            reviewtest::release(form.virtualscrmemo, "Down", true);
            reviewtest::press(form.virtualscrmemo, "Down", true);
        }
        EXPECT_TRUE(zov::keydown(zov::vk::down));
        reviewtest::release(form.virtualscrmemo, "Down");
        EXPECT_FALSE(zov::keydown(zov::vk::down));
    });
    EXPECT_EQ(heard, strings{"speak:empty line"});
    EXPECT_EQ(record.stops, 3 + 1);
}

} // namespace
