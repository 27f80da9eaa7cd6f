#include "braille/braillescreen.h"
#include "input/brailletable.h"
#include "input/chords.h"
#include "input/keystate.h"
#include "input/inputdialog.h"
#include "support/keys.h"
#include "support/recorder.h"
#include "review/virtualscreen.h"
#include "runtime/memory.h"
#include "settings/settings.h"
#include "settings/texts.h"
#include "speech/speaking.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

struct inputdialog : ::testing::Test {
    reviewtest::recorder record;
    zov::TForm6 screen; // Up and Down open it over the dialog
    zov::TForm2 form;

    inputdialog() {
        screen.FormCreate();
        form.FormCreate();
        zov::speechready = true;
        zov::braillekeys = false;
        zov::editentered = false;
        zov::editedgereached = false;
        zov::ramimage.fill(0);
        zov::brlprefix.clear();
        zov::brlprefixes[0] = {"#cap", "6"};
        zov::brlprefixcount = 1;
        zov::brlchars[0] = {"", "a", "1"};
        zov::brlchars[1] = {"", "b", "12"};
        zov::brlchars[2] = {"#cap", "A", "1"};
        zov::brlcharcount = 3;
    }
    ~inputdialog() override {
        zov::speechready = false;
        zov::braillekeys = false;
        zov::brlprefixcount = 0;
        zov::brlcharcount = 0;
        zov::brlprefix.clear();
        zov::savedprefix.clear();
        zov::releaseallkeys();
    }

    // Opens the dialog on `text` with the caret at `caret`, runs `inside` once it is open (what
    // the opening said is forgotten first), and closes it with Esc if `inside` did not.
    std::optional<QString> run(const QString& text, int caret,
                               const std::function<void()>& inside) {
        form.inputedit->setText(text);
        reviewtest::whenopen(&form, [&] {
            record.timeline.clear();
            form.inputedit->setCursorPosition(caret);
            inside();
            if (form.isVisible())
                form.reject();
        });
        return form.ask();
    }
    strings heardfor(const QString& text, int caret, const std::string& strokes) {
        run(text, caret, [&] { reviewtest::type(form.inputedit, strokes); });
        return record.timeline;
    }
};

// Another screen reader reads the controls by their accessible names: the captions without the
// accelerator mark, and the screen's copy by the window's name.
TEST_F(inputdialog, accessiblenamesarethecaptionswithouttheacceleratormark) {
    const auto nameof = [](QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name).toStdString();
    };
    const std::vector<std::pair<int, strings>> languages{
        {2000, {"Enter data", "OK", "Exit program", "Screen", "Close"}},
        {1000, {"Vlož data", "Ok", "Ukončit program", "Obrazovka", "Zavřít"}},
    };
    for (const auto& [base, names] : languages) {
        zov::languagebase = base;
        form.FormCreate();
        screen.FormCreate();
        EXPECT_EQ(
            (strings{nameof(form.inputedit), nameof(form.Enterbitbtn), nameof(form.exitprogrambtn),
                     nameof(screen.virtualscrmemo), nameof(screen.closebitbtn)}),
            names)
            << base;
    }
    EXPECT_EQ(zov::accessiblecaption("&&a&b&").toStdString(), "&ab&");
}

struct editcase {
    const char* text;
    int caret;
    const char* strokes;
    strings heard;
    const char* textafter;
};

TEST_F(inputdialog, editingandreviewkeysspeakandsignaltheedges) {
    const std::vector<editcase> cases{
        {"ab", 0, "Backspace", {"click:2", "beep"}, "ab"},
        {"ab", 1, "Backspace", {"click:2", "char:a"}, "b"},
        {"ab", 2, "Delete", {"click:2", "beep"}, "ab"},
        {"ab", 0, "Delete", {"click:2", "char:a"}, "b"},
        {"", 0, "Alt+Up", {"speak:empty line"}, ""},
        {"ab", 1, "Alt+Up", {"speak:ab"}, "ab"},
        // Left: an empty box beeps at once; in a text, the first arrival at 0 is silent.
        {"", 0, "Left", {"beep"}, ""},
        {"ab", 1, "Left Left", {"char:a", "char:a", "beep"}, "ab"},
        {"ab", 2, "Left Right", {"char:b", "click:2"}, "ab"},
        // Right: reaching the end clicks; the next Right clicks and beeps.
        {"ab", 0, "Right", {"char:b"}, "ab"},
        {"ab", 1, "Right Right", {"click:2", "click:2", "beep"}, "ab"},
        {"ab", 1, "Home", {"char:a"}, "ab"},
        {"ab", 0, "End", {"click:2", "beep"}, "ab"},
        // Words: from the caret to the next comma, blank or the end. The edit box's first word
        // step stops before the comma, where the word is empty and nothing is said.
        {"one, two", 0, "Ctrl+Right Ctrl+Right", {"speak:two"}, "one, two"},
        {"one, two", 8, "Ctrl+Left", {"speak:two"}, "one, two"},
        {"one, two", 3, "Ctrl+Left", {"speak:one"}, "one, two"},
        // Typed keys are echoed; the key 0xBF types but is never echoed.
        {"", 0, "x Space", {"char:x", "char:space"}, "x "},
        {"", 0, "Slash", {}, "/"},
    };
    for (const auto& c : cases) {
        zov::editedgereached = false;
        EXPECT_EQ(heardfor(c.text, c.caret, c.strokes), c.heard) << c.text << ": " << c.strokes;
        EXPECT_EQ(form.inputedit->text().toStdString(), c.textafter) << c.text << ": " << c.strokes;
    }
}

// Delete deletes and Shift+Delete cuts the selection, in both keyboard modes: Qt gives Delete the
// text DEL, which is no character typed (nor a braille key to be kept out of the box).
struct deletecase {
    bool braille;
    int selectionstart, selectionlength;
    const char* stroke;
    const char* textafter;
    const char* clipboard;
};

TEST_F(inputdialog, deletedeletesandshiftdeletecuts) {
    const std::vector<deletecase> cases{
        {false, 0, 0, "Delete", "bc", ""},
        {true, 0, 0, "Delete", "bc", ""},
        {false, 0, 2, "Shift+Delete", "c", "ab"},
        {true, 1, 2, "Shift+Delete", "a", "bc"},
    };
    for (const auto& c : cases) {
        zov::braillekeys = c.braille;
        QApplication::clipboard()->clear();
        run("abc", 0, [&] {
            form.inputedit->setSelection(c.selectionstart, c.selectionlength);
            reviewtest::type(form.inputedit, c.stroke);
        });
        const std::string mode = c.braille ? " (braille)" : "";
        EXPECT_EQ(form.inputedit->text().toStdString(), c.textafter) << c.stroke << mode;
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.clipboard) << c.stroke << mode;
    }
}

TEST_F(inputdialog, theechocomesbeforethecharacterisinthebox) {
    std::string textatecho = "not echoed";
    record.onentry = [&](const std::string& entry) {
        if (entry == "char:a")
            textatecho = form.inputedit->text().toStdString();
    };
    heardfor("", 0, "a");
    EXPECT_EQ(textatecho, "");
    EXPECT_EQ(form.inputedit->text(), "a");
}

TEST_F(inputdialog, askgivesthetextafterokandnothingaftercancel) {
    const auto ok = run("", 0, [&] { reviewtest::type(form.inputedit, "h i Enter"); });
    EXPECT_EQ(ok, std::optional<QString>("hi"));
    EXPECT_FALSE(zov::editentered);
    const auto again = run("kept", 4, [&] { form.Enterbitbtn->click(); });
    EXPECT_EQ(again, std::optional<QString>("kept"));
    const auto cancelled = run("typed", 0, [&] { reviewtest::type(form.inputedit, "Esc"); });
    EXPECT_EQ(cancelled, std::nullopt);
}

// Opening is silent about the edit box; moving the focus announces each control.
TEST_F(inputdialog, focuschangesareannounced) {
    const auto tab = [] { reviewtest::type(QApplication::focusWidget(), "Tab"); };
    run("ab", 0, [&] {
        EXPECT_EQ(record.timeline, strings{}) << "opening";
        EXPECT_TRUE(form.inputedit->hasFocus());
        tab();
        tab();
        tab();
        EXPECT_TRUE(form.inputedit->hasFocus());
    });
    EXPECT_EQ(record.timeline, (strings{"char:tab", "speak:OK", "speak:Exit program", "speak:ab"}));
    run("", 0, [&] {
        tab();
        reviewtest::type(QApplication::focusWidget(), "Shift+Tab");
    });
    EXPECT_EQ(record.timeline, (strings{"char:tab", "speak:OK", "speak:empty line"}));
}

// Up and Down open the virtual screen over the dialog; back in the box nothing is announced.
TEST_F(inputdialog, upopensthevirtualscreen) {
    run("ab", 0, [&] {
        reviewtest::whenopen(&screen, [&] { reviewtest::type(screen.virtualscrmemo, "Esc"); });
        reviewtest::type(form.inputedit, "Up");
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        EXPECT_TRUE(form.inputedit->hasFocus());
    });
    EXPECT_EQ(record.timeline, (strings{"tone:300 450 set 5 100 ms", "speak-nowait:Screen",
                                        "tone:300 450 set 5 100 ms", "speak:end of screen"}));
}

// Braille keyboard mode: "+f" presses F, "-f" releases it.
struct braillecase {
    const char* text;
    int caret;
    const char* keys;
    strings heard;
    const char* textafter;
    int caretafter;
};

TEST_F(inputdialog, braillechordsarepreviewedandinsertedatthefirstrelease) {
    zov::braillekeys = true;
    const std::vector<braillecase> cases{
        {"", 0, "+f -f", {"char:a"}, "a", 1},
        // The preview follows the keys held; the second release inserts nothing.
        {"", 0, "+f +d -f -d", {"char:a", "char:b"}, "b", 1},
        {"xy", 1, "+f -f", {"char:a"}, "xay", 2},
        {"xy", 2, "+Space -Space", {"char:space"}, "xy ", 3},
        // A prefix says nothing; the next chord is previewed and inserted from its section.
        {"", 0, "+l -l +f -f", {"tone:2000 set 1 20 ms", "char:A"}, "A", 1},
        // A key without dots leaves the prefix as the last release committed it.
        {"", 0, "+l -l +x -x +f -f", {"tone:2000 set 1 20 ms", "char:A"}, "A", 1},
    };
    for (const auto& c : cases) {
        zov::savedprefix.clear();
        run(c.text, c.caret, [&] {
            std::istringstream keys(c.keys);
            for (std::string key; keys >> key;) {
                if (key[0] == '+')
                    reviewtest::press(form.inputedit, key.substr(1));
                else
                    reviewtest::release(form.inputedit, key.substr(1));
            }
            EXPECT_EQ(form.inputedit->cursorPosition(), c.caretafter) << c.keys;
        });
        EXPECT_EQ(record.timeline, c.heard) << c.keys;
        EXPECT_EQ(form.inputedit->text().toStdString(), c.textafter) << c.keys;
    }
}

// A display that records what it is given to show.
class recordingdisplay final : public zov::brailledisplay {
  public:
    explicit recordingdisplay(strings& shown) : shown_(shown) {}
    void take() override {}
    void release() override {}
    void close() override {}
    void show(const zov::ansistring& cells, int cursor) override {
        shown_.push_back(cells.substr(0, cells.find_last_not_of(' ') + 1) + " @" +
                         std::to_string(cursor));
    }

  private:
    strings& shown_;
};

// While the dialog is open the braille display shows its text with the caret as the cursor; the
// screen again once it has closed.
TEST_F(inputdialog, thebrailledisplayfollowstheedittext) {
    strings shown;
    auto engine = std::make_unique<recordingdisplay>(shown);
    recordingdisplay* display = engine.get();
    zov::setbrailledisplay(std::move(engine));
    zov::braillefocus(true);
    display->ontaken(40);
    QApplication::processEvents();
    shown.clear();
    run("ab", 1, [&] { reviewtest::type(form.inputedit, "x End"); });
    zov::setbrailledisplay(nullptr);
    zov::braillefocus(false);
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[0], "ab @2") << "opened with the caret at the end";
    EXPECT_NE(std::find(shown.begin(), shown.end(), "ab @1"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "axb @2"), shown.end());
    EXPECT_EQ(shown[shown.size() - 2], "axb @3");
    EXPECT_EQ(shown.back(), " @0") << "the blank screen again";
}

// The exit button and Alt+F4 write ram.dat and end the process while the dialog is open. Each
// runs in a child process of its own, so the checks after it run in this one only. Each case has
// a memory image file of its own: the cases run side by side in one folder.
struct endingdialog : inputdialog {
    const std::string ram =
        std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".ram";
    endingdialog() { zov::ramfilename = ram; }
    ~endingdialog() override {
        std::filesystem::remove(ram);
        zov::ramfilename = "ram.dat";
    }
    void expectexitwritingram(const std::function<void()>& exit) {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        std::filesystem::remove(zov::ramfilename);
        zov::loadramimage(); // no file: an empty image, saved at the end
        EXPECT_EXIT(
            {
                zov::ramimage[50730] = 7;
                run("text", 0, exit);
            },
            ::testing::ExitedWithCode(0), "");
        ASSERT_TRUE(std::filesystem::exists(zov::ramfilename));
        EXPECT_EQ(std::filesystem::file_size(zov::ramfilename), zov::ramsize);
        std::ifstream saved(zov::ramfilename, std::ios::binary);
        saved.seekg(50730);
        EXPECT_EQ(saved.get(), 7);
    }
};

TEST_F(endingdialog, exitbutton) {
    expectexitwritingram([&] { form.exitprogrambtn->click(); });
}

TEST_F(endingdialog, altf4) {
    expectexitwritingram([&] { reviewtest::type(form.inputedit, "Alt+F4"); });
}

} // namespace
