// The direct mode in the main window, through Qt's event path on the offscreen platform: keys
// posted all at once as a window system queues them reach the lines in their order, a key a
// program reads with INKEY$ is the program's, a braille chord at "ready" opens a line, AUTO's
// numbers in the dialog's title, and the questions about a program not saved (closing, Built-in
// program, a file name asked for), and Program > Open choosing the file for the next start.
#include "app/directwindow.h"
#include "app/keytap.h"
#include "app/mainwindow.h"
#include "app/programchoice.h"
#include "input/brailletable.h"
#include "input/chords.h"
#include "input/inputdialog.h"
#include "input/keystate.h"
#include "runtime/memory.h"
#include "runtime/services.h"
#include "settings/profile.h"
#include "settings/settings.h"
#include "speech/speaking.h"
#include "support/modalscript.h"
#include "support/recorder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

// Posts the press and release of each character of `text` to `widget`, all at once, as the
// window system queues fast typing: a newline is Enter, a backspace character Backspace.
void posttyped(QWidget* widget, const std::string& text) {
    for (const char c : text) {
        Qt::Key key = Qt::Key_unknown;
        Qt::KeyboardModifiers modifiers;
        QString typed{QLatin1Char(c)};
        if (c >= 'a' && c <= 'z') {
            key = static_cast<Qt::Key>(Qt::Key_A + (c - 'a'));
        } else if (c >= 'A' && c <= 'Z') {
            key = static_cast<Qt::Key>(Qt::Key_A + (c - 'A'));
            modifiers = Qt::ShiftModifier;
        } else if (c >= '0' && c <= '9') {
            key = static_cast<Qt::Key>(Qt::Key_0 + (c - '0'));
        } else if (c == '\n') {
            key = Qt::Key_Return;
            typed = QStringLiteral("\r");
        } else if (c == '\b') {
            key = Qt::Key_Backspace;
        } else {
            const std::string shifted = "$\":*+";
            const Qt::Key keys[] = {Qt::Key_Dollar, Qt::Key_QuoteDbl, Qt::Key_Colon,
                                    Qt::Key_Asterisk, Qt::Key_Plus};
            if (const auto at = shifted.find(c); at != std::string::npos) {
                key = keys[at];
                modifiers = Qt::ShiftModifier;
            } else if (c == ' ') {
                key = Qt::Key_Space;
            } else if (c == '=') {
                key = Qt::Key_Equal;
            }
        }
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(widget, new QKeyEvent(type, key, modifiers, typed));
    }
}

// Braille chords on the home-row keys (F D S J K L are dots 1 to 6): all the keys of a chord go
// down, then up, each chord after the other, all posted at once.
void postchords(QWidget* widget, const std::vector<std::string>& chords) {
    const Qt::Key dotkeys[] = {Qt::Key_F, Qt::Key_D, Qt::Key_S, Qt::Key_J, Qt::Key_K, Qt::Key_L};
    const QString letters = QStringLiteral("fdsjkl");
    for (const std::string& dots : chords)
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            for (const char dot : dots) {
                const int at = dot - '1';
                QCoreApplication::postEvent(
                    widget, new QKeyEvent(type, dotkeys[at], Qt::NoModifier, QString(letters[at])));
            }
}

// Steps played while the session runs in its own loops: each waits until its condition holds
// (looked at every 5 ms from the event loop) and then acts once. A step that waits longer than
// five seconds fails the test and is skipped, so that a fault does not hang it.
class steps {
  public:
    struct step {
        std::function<bool()> when;
        std::function<void()> act;
    };
    explicit steps(std::vector<step> list) : list_(list.begin(), list.end()) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(5);
    }
    bool done() const { return list_.empty(); }

  private:
    void tick() {
        if (list_.empty())
            return;
        if (!list_.front().when()) {
            if (++waited_ > 1000) {
                ADD_FAILURE() << "a step waited in vain";
                list_.pop_front();
                waited_ = 0;
            }
            return;
        }
        const step next = std::move(list_.front());
        list_.pop_front();
        waited_ = 0;
        next.act();
    }
    QTimer timer_;
    std::deque<step> list_;
    int waited_ = 0;
};

struct directmode : testing::Test {
    reviewtest::recorder record;
    // Made after the recorder's event loop: it sees the keys before the loop's hold of input.
    zov::keytap tap;
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string ini = name + ".ini";
    const std::string ram = name + ".ram";
    const int created = prepare();
    zov::TForm1 form{QStringLiteral("/opt/zov/interpret")};
    zov::TForm2 dialog{&form};
    zov::programchoice choice{form};
    std::unique_ptr<zov::directwindow> direct;
    // A session that never comes back to "ready" waits in its own loops, where no check of the
    // test runs: the case ends as failed instead of hanging.
    QTimer watchdog;

    int prepare() const {
        for (const char* data : {"czech.ebt", "czech.eky", "english.eky", "slovak.eky"})
            std::filesystem::copy_file(std::filesystem::path(ZOV_DATADIR) / data, data,
                                       std::filesystem::copy_options::overwrite_existing);
        std::ofstream(ini) << "[environment]\nlanguage=2000\n";
        zov::settingsfilename = ini;
        zov::ramfilename = ram;
        return 0;
    }
    directmode() {
        form.FormCreate();
        dialog.FormCreate();
        choice.FormCreate();
        direct = std::make_unique<zov::directwindow>(form, choice, tap);
        dialog.endrequested = [this] { form.endrequested(); };
        zov::speechready = true;
        zov::braillekeys = false;
        zov::keybuffer.clear();
        zov::releaseallkeys();
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            std::cerr << "FAILED: the session did not come back within 30 s\n";
            std::_Exit(1);
        });
        watchdog.start(30000);
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    ~directmode() override {
        direct.reset();
        zov::speechready = false;
        zov::braillekeys = false;
        zov::brlcharcount = 0;
        zov::brlprefixcount = 0;
        zov::releaseallkeys();
        std::filesystem::remove(ini);
        std::filesystem::remove(ram);
        zov::ramfilename = "ram.dat";
    }

    bool said(const std::string& entry) const {
        return std::find(record.timeline.begin(), record.timeline.end(), entry) !=
               record.timeline.end();
    }
    strings listing() const {
        strings lines;
        for (const auto& line : direct->session().program().listing())
            lines.push_back(line);
        return lines;
    }
    // Types `text` at "ready" and waits until the session has said `entry`.
    void typeduntil(const std::string& text, const std::string& entry) {
        posttyped(form.printmemo, text);
        QTRY_VERIFY_WITH_TIMEOUT(said(entry), 10000);
    }
    // Types a numbered line at "ready" and waits until it is stored and the dialog closed.
    void typedline(const std::string& line) {
        posttyped(form.printmemo, line + "\n");
        QTRY_VERIFY_WITH_TIMEOUT(
            listing().size() > 0 && listing().back() == line && !dialog.isVisible(), 10000);
    }
};

TEST_F(directmode, keyspostedallatoncereachthelinesintheirorder) {
    // The first key opens the dialog; the rest come before it shows, and lines typed ahead
    // (a Backspace among them) are entered one after the other.
    posttyped(form.printmemo, "10 A=5\n20 PRINT A*4\b3\nRUN\n");
    QTRY_VERIFY_WITH_TIMEOUT(said("speak: 15 "), 10000);
    EXPECT_EQ(listing(), (strings{"10 A=5", "20 PRINT A*3"}));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(direct->keyswaiting());
}

TEST_F(directmode, akeyreadwithinkeyistheprogramsandthekeysnotreadbeginthenextline) {
    // Typed while the program waits in INKEY$: it reads the key, which begins no line after.
    record.onentry = [this](const std::string& entry) {
        if (entry == "speak:go")
            posttyped(form.printmemo, "x");
    };
    typeduntil("10 PRINT \"go\"\n20 A$=INKEY$:IF A$=\"\" THEN 20\n30 PRINT A$\nRUN\n", "speak:x");
    QTRY_VERIFY_WITH_TIMEOUT(!record.timeline.empty() && record.timeline.back() == "speak:Ok",
                             10000);
    EXPECT_FALSE(dialog.isVisible()) << "a key the program read began a line";

    // Typed while a program that reads no key runs: the keys, Enter with them, are a line.
    record.timeline.clear();
    record.onentry = [this](const std::string& entry) {
        if (entry == "speak:go")
            posttyped(form.printmemo, "PRINT 7\n");
    };
    typeduntil("NEW\n10 PRINT \"go\"\n20 FOR I=1 TO 20000:NEXT\nRUN\n", "speak: 7 ");
}

TEST_F(directmode, abraillechordatreadyopensthelineandthechordsafteritfollow) {
    zov::brlchars[0] = {"", "a", "1"};
    zov::brlchars[1] = {"", "=", "2356"};
    zov::brlchars[2] = {"", "5", "26"};
    zov::brlcharcount = 3;
    zov::braillekeys = true;
    postchords(form.printmemo, {"1", "2356", "26"});
    posttyped(form.printmemo, "\n");
    QTRY_VERIFY_WITH_TIMEOUT(said("speak:Ok"), 10000);
    zov::braillekeys = false;
    typeduntil("PRINT A\n", "speak: 5 ");
}

TEST_F(directmode, autooffersitsnumbersinthetitleenterkeepsalineandescapeendsit) {
    const auto titled = [this](const char* title) {
        return [this, title] { return dialog.isVisible() && dialog.windowTitle() == title; };
    };
    const auto type = [this](const std::string& text) {
        return [this, text] { posttyped(dialog.inputedit, text); };
    };
    const auto escape = [this] {
        QCoreApplication::postEvent(
            dialog.inputedit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    };
    steps play({{titled("100"), type("A=1\n")},
                {titled("110"), escape},
                {[this] { return !dialog.isVisible(); },
                 [this] { posttyped(form.printmemo, "AUTO 100\n"); }},
                {titled("100*"), type("\n")},
                {titled("110"), escape}});
    posttyped(form.printmemo, "AUTO 100\n");
    QTRY_VERIFY_WITH_TIMEOUT(play.done() && !dialog.isVisible(), 20000);
    EXPECT_EQ(listing(), strings{"100 A=1"});
    EXPECT_EQ(dialog.windowTitle(), "Enter data") << "the title is the dialog's own again";
}

// The question before the window closes with a program not saved, by each answer.
TEST_F(directmode, closingwithaprogramnotsavedasksandeachanswerdoesitspart) {
    typedline("10 PRINT 1");
    QString question;
    const auto answer = [&question](QMessageBox::StandardButton button) {
        return [&question, button](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            ASSERT_NE(box, nullptr);
            question = box->text();
            box->button(button)->click();
        };
    };
    {
        zovtest::modalscript script({answer(QMessageBox::Cancel)});
        form.close();
    }
    EXPECT_EQ(question, "Save the changes to the program?");
    EXPECT_TRUE(form.isVisible()) << "Cancel closed the window";

    // Yes with no file name asks for one in the dialog, and saves there.
    {
        zovtest::modalscript script({answer(QMessageBox::Yes), [](QWidget* window) {
                                         auto* asked = qobject_cast<zov::TForm2*>(window);
                                         ASSERT_NE(asked, nullptr);
                                         EXPECT_EQ(asked->windowTitle(), "Program file name");
                                         asked->inputedit->setText("saved.bas");
                                         asked->accept();
                                     }});
        form.close();
    }
    EXPECT_FALSE(form.isVisible());
    std::ifstream saved("saved.bas");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "10 PRINT 1\n");
    std::filesystem::remove("saved.bas");

    // Changed again: No closes without saving.
    form.show();
    typedline("20 PRINT 2");
    {
        zovtest::modalscript script({answer(QMessageBox::No)});
        form.close();
    }
    EXPECT_FALSE(form.isVisible());
    std::ifstream kept("saved.bas");
    EXPECT_FALSE(kept.is_open()) << "No saved the program";
}

TEST_F(directmode, builtinprogramasksaboutaprogramnotsaved) {
    typedline("10 PRINT 1");
    for (const auto button : {QMessageBox::Cancel, QMessageBox::No}) {
        zovtest::modalscript script({[button](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            ASSERT_NE(box, nullptr);
            box->button(button)->click();
        }});
        choice.builtinsubmenu->trigger();
        if (button == QMessageBox::Cancel) {
            EXPECT_EQ(listing(), strings{"10 PRINT 1"}) << "Cancel cleared the program";
        }
    }
    EXPECT_EQ(listing(), strings{}) << "No kept the program";
    EXPECT_FALSE(direct->session().changed());
}

TEST_F(directmode, theprogramchosenatstartcomesintomemorywiththefirstlinetyped) {
    // Chosen as the command line or the settings file chooses it, before the direct mode is.
    std::ofstream("chosenatstart.bas") << "10 PRINT \"chosen\"\n";
    direct.reset();
    choice.choose(QStringLiteral("chosenatstart.bas"));
    direct = std::make_unique<zov::directwindow>(form, choice, tap);
    EXPECT_EQ(listing(), strings{}) << "read before a line was typed";
    typeduntil("20 PRINT 2\nRUN\n", "speak: 2 ");
    EXPECT_EQ(listing(), (strings{"10 PRINT \"chosen\"", "20 PRINT 2"}));
    EXPECT_TRUE(said("speak:chosen"));
    EXPECT_TRUE(direct->session().changed());
    // NEW leaves memory empty: the next line does not read the file again.
    typeduntil("NEW\nPRINT 3\n", "speak: 3 ");
    EXPECT_EQ(listing(), strings{});
    std::filesystem::remove("chosenatstart.bas");
}

TEST_F(directmode, openloadsthefileandchoosesitforthenextstart) {
    std::ofstream("prog.bas") << "10 PRINT \"opened\"\n";
    // The name typed at once after the command, before the dialog has the keyboard, and a line
    // typed after it: the name goes to the dialog, the line begins at "ready" after the load.
    posttyped(form.printmemo, "prog.bas\nLIST\n");
    choice.opensubmenu->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(said("speak:10 PRINT \"opened\""), 10000);
    EXPECT_EQ(listing(), strings{"10 PRINT \"opened\""});
    const std::string absolute = (std::filesystem::current_path() / "prog.bas").string();
    EXPECT_EQ(zov::readstring("program", "file", "none"), absolute);
    zov::programchoice next(form);
    next.FormCreate();
    EXPECT_EQ(next.chosenfile(), absolute);
    std::filesystem::remove("prog.bas");
}

} // namespace
