// The main window's keys through Qt's event path, with the real windows on the offscreen
// platform: what reaches keybuffer, which keys count as held when the keyboard goes elsewhere,
// and the review window that Up and Down open.
#include "app/mainwindow.h"
#include "input/chords.h"
#include "input/keystate.h"
#include "input/mainkeys.h"
#include "review/virtualscreen.h"
#include "runtime/memory.h"
#include "runtime/screen.h"
#include "runtime/services.h"
#include "settings/settings.h"
#include "speech/speaking.h"
#include "support/keys.h"
#include "support/recorder.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

struct keywindows : ::testing::Test {
    reviewtest::recorder record;
    zov::TForm1 main{QStringLiteral("/opt/zov/interpret")};
    zov::TForm6 review{&main};

    keywindows() {
        review.FormCreate();
        zov::releaseallkeys();
        zov::keybuffer.clear();
        zov::pendingchar.clear();
        zov::brlprefix.clear();
        zov::braillekeys = false;
        zov::programstarted = false;
        zov::speechready = true;
        zov::ramimage.fill(0);
        zov::blankscreen();
    }
    ~keywindows() override {
        zov::setscreenobserver({});
        zov::speechready = false;
        zov::braillekeys = false;
        zov::programstarted = false;
        zov::brlprefix.clear();
        zov::releaseallkeys();
    }
    void showmain() {
        main.show();
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    }
    // Posts a stroke's press and release to the screen control, as the window system queues them.
    void post(const std::string& keys) {
        for (const char* type : {"press", "release"}) {
            const bool press = std::string(type) == "press";
            const Qt::Key key = keys == "Up"     ? Qt::Key_Up
                                : keys == "Down" ? Qt::Key_Down
                                                 : Qt::Key_Escape;
            QCoreApplication::postEvent(
                main.printmemo,
                new QKeyEvent(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier));
        }
    }
    int openings() const {
        return static_cast<int>(std::count(record.timeline.begin(), record.timeline.end(),
                                           std::string("speak-nowait:Screen")));
    }
};

// What one stroke leaves in keybuffer and in the braille prefix. Delete types nothing: Qt gives it
// the text DEL, which must not reach the program or end a braille prefix.
struct strokecase {
    bool braille;
    const char* strokes;
    std::string keybuffer;
    std::string prefix;
};

TEST_F(keywindows, strokesonthemainwindow) {
    const std::vector<strokecase> cases{
        {false, "a", "a", "#cap"},       {false, "Delete", "", "#cap"},
        {false, "a Delete", "", "#cap"}, {false, "Backspace", "\x08", "#cap"},
        {false, "Esc", "\x1b", "#cap"},  {false, "Shift+Delete", "", "#cap"},
        {true, "Delete", "", "#cap"},    {true, "Space", " ", ""},
        {true, "Backspace", "\x08", ""},
    };
    for (const auto& c : cases) {
        zov::braillekeys = c.braille;
        zov::brlprefix = "#cap";
        zov::keybuffer = "q";
        reviewtest::type(main.printmemo, c.strokes);
        EXPECT_EQ(zov::keybuffer, c.keybuffer) << c.strokes << (c.braille ? " (braille)" : "");
        EXPECT_EQ(zov::brlprefix, c.prefix) << c.strokes << (c.braille ? " (braille)" : "");
    }
}

// A key pressed in the main window and released where the main window does not see it is up
// again as soon as the main window loses the keyboard.
TEST_F(keywindows, keysheldarereleasedwhenthewindowlosesthekeyboard) {
    showmain();
    QWidget other;
    other.resize(100, 100);
    QMessageBox box(QMessageBox::NoIcon, "interpret", "a box", QMessageBox::Ok, &main);
    box.setModal(true);
    const std::vector<std::pair<const char*, std::function<void()>>> losses{
        {"a modal box opens",
         [&] {
             box.show();
             EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
         }},
        {"another window takes the keyboard",
         [&] {
             other.show();
             other.activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
         }},
        {"a menu opens",
         [&] {
             main.Programmenu->popup(main.mapToGlobal(QPoint(10, 10)));
             EXPECT_TRUE(QTest::qWaitForWindowExposed(main.Programmenu));
         }},
        {"the application is deactivated", [&] { QApplication::setActiveWindow(nullptr); }},
    };
    for (const auto& [name, lose] : losses) {
        showmain();
        reviewtest::press(main.printmemo, "Space");
        reviewtest::press(main.printmemo, "d");
        ASSERT_TRUE(zov::keydown(zov::vk::space)) << name;
        lose();
        QApplication::processEvents();
        EXPECT_FALSE(zov::keydown(zov::vk::space)) << name;
        EXPECT_FALSE(zov::keydown('D')) << name;
        box.hide();
        other.hide();
        main.Programmenu->hide();
    }
}

// Keys that arrive while the review window opens or closes never open it again: two quick Up
// presses, and an Up right behind the Escape that closed it.
TEST_F(keywindows, thereviewwindowopensonceandescclosesitforgood) {
    showmain();
    zov::programstarted = true;
    int reopened = 0;
    bool closing = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (closing && review.isVisible()) {
            ++reopened;
            review.reject();
        }
    });
    watch.start(20);
    reviewtest::whenopen(&review, [&] {
        closing = true;
        reviewtest::type(review.virtualscrmemo, "Esc");
        post("Up");
    });
    post("Up");
    post("Up");
    QTest::qWait(1500);
    EXPECT_EQ(openings(), 1);
    EXPECT_EQ(reopened, 0);
    EXPECT_FALSE(review.isVisible());
    EXPECT_EQ(zov::keybuffer, "");
    // Once it is closed, Up opens it again.
    closing = false;
    reviewtest::whenopen(&review, [&] { reviewtest::type(review.virtualscrmemo, "Esc"); });
    post("Up");
    QTest::qWait(500);
    EXPECT_EQ(openings(), 2);
}

} // namespace
