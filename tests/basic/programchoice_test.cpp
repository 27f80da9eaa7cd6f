// Program > Open and Program > Built-in program in the main window, under the offscreen platform:
// the choice shown in the title and kept in the settings file, Start running the chosen program
// with a run error on the screen and the ready text after it, and Ctrl+Break ending an endless
// loop.
#include "app/mainwindow.h"
#include "app/programchoice.h"
#include "basic/basic.h"
#include "input/inputdialog.h"
#include "qt/qteventloop.h"
#include "runtime/memory.h"
#include "settings/profile.h"
#include "settings/texts.h"
#include "support/fakes.h"
#include "support/modalscript.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Never destroyed: the keyboard device that a key event creates must not outlive it at exit.
QApplication& application() {
    // QApplication keeps a reference to argc and uses argv for its whole life, so both are static
    // like the application itself and never go out of scope before it.
    static int argc = 1;
    static char name[] = "programchoice_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

struct programmenu : testing::Test {
    zovtest::fakehost host;
    // Files of the test's own: CTest runs the cases side by side in one folder.
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string ini = name + ".ini";
    const std::string ram = name + ".ram";
    programmenu() {
        application();
        for (const char* name : {"czech.ebt", "czech.eky", "english.eky", "slovak.eky"})
            std::filesystem::copy_file(std::filesystem::path(ZOV_DATADIR) / name, name,
                                       std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(ini);
        std::ofstream(ini) << "[environment]\nlanguage=2000\n";
        zov::settingsfilename = ini;
        zov::ramfilename = ram;
    }
    ~programmenu() override {
        std::filesystem::remove(ini);
        std::filesystem::remove(ram);
        zov::ramfilename = "ram.dat";
        zov::languagebase = 1000;
    }
    static void write(const std::string& name, const std::string& source) {
        std::ofstream(name, std::ios::binary) << source;
    }
    static QStringList lines(const zov::TForm1& form) {
        QStringList shown;
        for (const QString& line : form.printmemo->toPlainText().split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                shown << line.trimmed();
        return shown;
    }
};

TEST_F(programmenu, thechoiceisshownkeptandrestored) {
    write("hello.bas", "10 PRINT \"hello\"\n");
    {
        zov::TForm1 form("/opt/zov/interpret");
        form.FormCreate();
        zov::programchoice choice(form);
        choice.FormCreate();
        EXPECT_EQ(choice.opensubmenu->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        // Open and Built-in program come before Start.
        const auto items = form.Programmenu->actions();
        EXPECT_EQ(items.indexOf(choice.opensubmenu), 0);
        EXPECT_EQ(items.indexOf(choice.builtinsubmenu), 1);
        EXPECT_EQ(items.indexOf(form.Startsubmenu), 2);
        EXPECT_EQ(form.windowTitle(), "interpret - Zivori Rarer Ovuzezezozi");
        choice.choose("hello.bas");
        EXPECT_EQ(form.windowTitle(), "hello.bas - interpret - Zivori Rarer Ovuzezezozi");
        form.StartsubmenuClick();
        EXPECT_EQ(lines(form), (QStringList{"hello", "ready"}));
    }
    const std::string absolute = (std::filesystem::current_path() / "hello.bas").string();
    EXPECT_EQ(zov::readstring("program", "file", "none"), absolute);
    zov::TForm1 form("/opt/zov/interpret");
    form.FormCreate();
    zov::programchoice choice(form);
    // Chosen by a relative path, the program is found again from any folder.
    const auto folder = std::filesystem::current_path();
    std::filesystem::current_path("/");
    zov::settingsfilename = (folder / ini).string();
    choice.FormCreate();
    std::filesystem::current_path(folder);
    zov::settingsfilename = ini;
    EXPECT_EQ(choice.chosenfile(), absolute);
    choice.choosebuiltin();
    EXPECT_EQ(form.windowTitle(), "interpret - Zivori Rarer Ovuzezezozi");
    EXPECT_EQ(zov::readstring("program", "file", "none"), "");
}

TEST_F(programmenu, aprogramthatdoesnotloadisnotchosen) {
    write("good.bas", "10 PRINT 1\n");
    write("bad.bas", "10 PRINT (\n");
    zov::TForm1 form("/opt/zov/interpret");
    form.FormCreate();
    zov::programchoice choice(form);
    choice.FormCreate();
    choice.choose("good.bas");
    try {
        choice.choose("bad.bas");
        ADD_FAILURE() << "bad.bas loaded";
    } catch (const zov::basic::basicerror& e) {
        EXPECT_EQ(std::string(e.what()), "Error in line 10: expected an expression.");
    }
    EXPECT_EQ(choice.chosenfile(), (std::filesystem::current_path() / "good.bas").string());
    EXPECT_THROW(choice.choose("missing.bas"), zov::error);
}

// A pipe, a device or a folder is refused at once with its cause, and the choice stays.
TEST_F(programmenu, onlyaregularfileischosenandnothingblocks) {
    write("good.bas", "10 PRINT 1\n");
    std::filesystem::remove_all("choicekinds");
    std::filesystem::create_directories("choicekinds/folder.bas");
    ASSERT_EQ(::mkfifo("choicekinds/pipe.bas", 0600), 0);
    zov::TForm1 form("/opt/zov/interpret");
    form.FormCreate();
    zov::programchoice choice(form);
    choice.FormCreate();
    choice.choose("good.bas");
    const std::string good = choice.chosenfile();
    const struct {
        const char* path;
        const char* said; // the start of the message's cause
    } cases[] = {
        {"choicekinds/pipe.bas", "is not a plain file but a pipe or a device"},
        {"/dev/zero", "is not a plain file but a pipe or a device"},
        {"choicekinds/folder.bas", "is a folder, not a file"},
        {"choicekinds/missing.bas", "does not exist"},
    };
    for (const auto& c : cases) {
        try {
            choice.choose(c.path);
            ADD_FAILURE() << c.path << " was chosen";
        } catch (const zov::error& e) {
            EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
        }
        EXPECT_EQ(choice.chosenfile(), good) << c.path;
    }
    std::filesystem::remove_all("choicekinds");
}

// A remembered file that can no longer be read is told once; the built-in game is chosen and
// the next start is quiet. One that reads but does not load stays remembered for its fix.
TEST_F(programmenu, arememberedfilethatcannotbereadisforgotten) {
    write("bad.bas", "10 PRINT (\n");
    std::filesystem::remove("gone.fifo");
    ASSERT_EQ(::mkfifo("gone.fifo", 0600), 0);
    const std::string pipe = (std::filesystem::current_path() / "gone.fifo").string();
    const std::string bad = (std::filesystem::current_path() / "bad.bas").string();
    for (const std::string& remembered : {pipe, std::string("/nowhere/gone.bas")}) {
        zov::writestring("program", "file", remembered);
        zov::TForm1 form("/opt/zov/interpret");
        form.FormCreate();
        zov::programchoice choice(form);
        EXPECT_THROW(choice.FormCreate(), zov::error) << remembered;
        EXPECT_EQ(choice.chosenfile(), "");
        EXPECT_EQ(zov::readstring("program", "file", "none"), "") << remembered;
        EXPECT_NO_THROW(choice.FormCreate());
    }
    zov::writestring("program", "file", bad);
    zov::TForm1 form("/opt/zov/interpret");
    form.FormCreate();
    zov::programchoice choice(form);
    EXPECT_THROW(choice.FormCreate(), zov::basic::basicerror);
    EXPECT_EQ(zov::readstring("program", "file", "none"), bad);
    std::filesystem::remove("gone.fifo");
}

TEST_F(programmenu, arunerrorisprintedandtheterminalisreadyagain) {
    write("divide.bas", "10 PRINT \"start\"\n20 PRINT SQR(-1)\n");
    zov::TForm1 form("/opt/zov/interpret");
    form.FormCreate();
    zov::programchoice choice(form);
    choice.FormCreate();
    choice.choose("divide.bas");
    form.StartsubmenuClick();
    EXPECT_EQ(lines(form), (QStringList{"start", "Illegal function call in 20", "ready"}));
    EXPECT_TRUE(choice.opensubmenu->isEnabled());
}

// The real Qt event loop: the key event reaches the screen while the program loops.
TEST_F(programmenu, ctrlbreakendsanendlessloop) {
    write("loop.bas", "10 A=A+1\n20 GOTO 10\n");
    zov::TForm1 form("/opt/zov/interpret");
    form.FormCreate();
    zov::programchoice choice(form);
    choice.FormCreate();
    choice.choose("loop.bas");
    zov::qteventloop loop;
    zov::setloop(&loop);
    // The click on Start returns only when the program has ended, so the key must be arranged
    // beforehand. The timer fires after 100 ms from within the running loop, and postEvent takes
    // ownership of the new event.
    QTimer::singleShot(100, &form, [&form] {
        QCoreApplication::postEvent(
            form.printmemo, new QKeyEvent(QEvent::KeyPress, Qt::Key_Pause, Qt::ControlModifier));
    });
    form.StartsubmenuClick();
    // The real loop is a local object, so the global pointer goes back to the host's loop before
    // the local one is destroyed.
    zov::setloop(&host.loop);
    const QStringList shown = lines(form);
    ASSERT_EQ(shown.size(), 2);
    // The key may arrive while either of the two lines runs, so both line numbers are accepted.
    EXPECT_TRUE(shown[0] == "Break in 10" || shown[0] == "Break in 20") << shown[0].toStdString();
    EXPECT_EQ(shown[1], "ready");
}

// Program > Open asks in the talking input dialog; an empty answer keeps the current program.
TEST_F(programmenu, openaskstheinputdialogforthename) {
    write("hello.bas", "10 PRINT \"hello\"\n");
    zov::TForm1 form("/opt/zov/interpret");
    form.FormCreate();
    zov::TForm2 dialog(&form);
    dialog.FormCreate();
    zov::programchoice choice(form);
    choice.FormCreate();
    const auto answer = [&dialog](const QString& text) {
        return [&dialog, text](QWidget* window) {
            EXPECT_EQ(window, &dialog);
            EXPECT_EQ(window->windowTitle(), "Program file name");
            dialog.inputedit->setText(text);
            dialog.Enterbitbtn->click();
        };
    };
    {
        zovtest::modalscript script({answer("hello.bas")});
        choice.opensubmenuClick();
        EXPECT_TRUE(script.unexpected.empty());
    }
    const std::string hello = (std::filesystem::current_path() / "hello.bas").string();
    EXPECT_EQ(choice.chosenfile(), hello);
    {
        zovtest::modalscript script({answer("  ")});
        choice.opensubmenuClick();
    }
    EXPECT_EQ(choice.chosenfile(), hello);
    EXPECT_NE(dialog.windowTitle(), "Program file name");
}

} // namespace
