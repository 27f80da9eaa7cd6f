#include "qt/qtext.h"
#include "app/mainwindow.h"
#include "input/brailletable.h"
#include "input/keyfile.h"
#include "input/mainkeys.h"
#include "runtime/memory.h"
#include "runtime/print.h"
#include "runtime/screen.h"
#include "settings/profile.h"
#include "settings/settings.h"
#include "sound/wavelist.h"
#include "settings/texts.h"
#include "support/fakes.h"
#include "support/modalscript.h"

#include <QApplication>
#include <QMenuBar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iterator>

namespace {

// The data files that the window loads at creation, in the test's folder.
void copydatafiles() {
    for (const char* name : {"czech.ebt", "czech.eky", "english.eky", "slovak.eky"})
        std::filesystem::copy_file(std::filesystem::path(ZOV_DATADIR) / name, name,
                                   std::filesystem::copy_options::overwrite_existing);
}

QApplication& application() {
    static int argc = 1;
    static char name[] = "mainwindow_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// A main window made as the program makes it, with its settings file in the test's folder.
struct mainwindow : testing::Test {
    zovtest::fakehost host;
    // A Czech system's user: a first start then speaks Czech.
    const int czechlocale = ::setenv("LC_ALL", "cs_CZ.UTF-8", 1);
    std::string inifile = filenameoftest() + ".ini";
    static std::string filenameoftest() {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        return name;
    }
    mainwindow() {
        application();
        copydatafiles();
        std::filesystem::remove(inifile);
        zov::settingsfilename = inifile;
        zov::ramfilename = inifile + ".ram";
    }
    ~mainwindow() override {
        std::filesystem::remove(inifile);
        std::filesystem::remove(inifile + ".ram");
        zov::ramfilename = "ram.dat";
        zov::languagebase = 1000;
    }
    void language(int base) const { std::ofstream(inifile) << "[environment]\nlanguage=" << base << "\n"; }
    // The error that ended the creation steps early, if one did.
    std::string creationerror;
    std::unique_ptr<zov::TForm1> make(const QString& executable = "/opt/zov/interpret") {
        auto form = std::make_unique<zov::TForm1>(executable);
        try {
            form->FormCreate();
        } catch (const zov::error& failure) {
            creationerror = failure.what();
        }
        return form;
    }
    static QStringList memolines(const zov::TForm1& form) {
        return form.printmemo->toPlainText().split(QLatin1Char('\n'));
    }
};

TEST_F(mainwindow, titleiscutatthefirstdot) {
    language(2000);
    EXPECT_EQ(make("/usr/local/bin/my.prog.exe")->windowTitle(), "my - Zivori Rarer Ovuzezezozi");
    EXPECT_EQ(make("/x/interpret")->windowTitle(), "interpret - Zivori Rarer Ovuzezezozi");
}

struct captioncase {
    int base;
    QStringList menus;
    QString start, exit, braille, sounds, voice;
};

class captions : public mainwindow, public testing::WithParamInterface<captioncase> {};

TEST_P(captions, comefromthelanguageinthesettings) {
    const auto& c = GetParam();
    language(c.base);
    const auto form = make();
    QStringList menus;
    for (QAction* menu : form->menuBar()->actions())
        menus << menu->text();
    EXPECT_EQ(menus, c.menus);
    EXPECT_EQ(form->Startsubmenu->text(), c.start);
    EXPECT_EQ(form->exitsubmenu->text(), c.exit);
    EXPECT_EQ(form->braillekeyboarditem->text(), c.braille);
    EXPECT_EQ(form->soundssubmenu->text(), c.sounds);
    EXPECT_EQ(form->Voicesubmenu->text(), c.voice);
    EXPECT_EQ(form->Startsubmenu->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_TRUE(form->braillekeyboarditem->isCheckable());
    EXPECT_TRUE(form->usesapi5submenu->isCheckable());
    // Every step succeeds, the key file of the language included.
    EXPECT_TRUE(creationerror.empty()) << creationerror;
}

INSTANTIATE_TEST_SUITE_P(
    languages, captions,
    testing::Values(
        captioncase{1000, {"&Program", "Na&stavení", "Ná&pověda"}, "&Spustit", "Kon&ec",
                    "&Braillská klávesnice", "&Zvuky...", "&Hlas..."},
        captioncase{2000, {"&Program", "&Settings", "Hel&p"}, "&Start", "&Exit",
                    "&Braille keyboard", "&Sounds...", "&Voice..."},
        captioncase{3000, {"&Program", "Na&stavenia", "&Pomoc"}, "&Spustiť", "Koni&ec",
                    "&Braillská klávesnica", "&Zvuky...", "&Hlas..."},
        // A language the program does not have is the default one, as at a first start.
        captioncase{9999, {"&Program", "Na&stavení", "Ná&pověda"}, "&Spustit", "Kon&ec",
                    "&Braillská klávesnice", "&Zvuky...", "&Hlas..."}));

TEST_F(mainwindow, screencontrolshowsexactly24linesandisreadable) {
    language(2000);
    const auto form = make();
    EXPECT_EQ(memolines(*form).size(), 24);
    EXPECT_TRUE(form->printmemo->isReadOnly());
    EXPECT_EQ(form->printmemo->accessibleName(), "Screen");
    zov::printstring("dobr\xFD \xEF" "e\xF2", 0);
    EXPECT_EQ(memolines(*form)[0], "dobrý ďeň" + QString(71, QLatin1Char(' ')));
}

TEST_F(mainwindow, arundisablessixitemsandendswiththereadytext) {
    language(2000);
    const auto form = make();
    std::vector<bool> enabledduringrun;
    form->builtinprogram = [&] {
        for (QAction* item : {form->Startsubmenu, form->soundssubmenu, form->environmentsubmenu,
                              form->Voicesubmenu, form->usesapi5submenu, form->helpmenu->menuAction(),
                              form->exitsubmenu, form->braillekeyboarditem})
            enabledduringrun.push_back(item->isEnabled());
        zov::printstring("game", 0);
    };
    form->StartsubmenuClick();
    EXPECT_EQ(enabledduringrun,
              (std::vector<bool>{false, false, false, false, false, false, true, true}));
    EXPECT_TRUE(form->Startsubmenu->isEnabled());
    EXPECT_TRUE(form->helpmenu->menuAction()->isEnabled());
    EXPECT_TRUE(zov::programstarted);
    EXPECT_EQ(memolines(*form)[0].trimmed(), "game");
    EXPECT_EQ(memolines(*form)[1].trimmed(), "ready");
}

TEST_F(mainwindow, asecondruncontinuesonthenextrow) {
    language(2000);
    const auto form = make();
    form->builtinprogram = [] { zov::printstring("one", 1); };
    form->StartsubmenuClick();
    form->StartsubmenuClick();
    const QStringList lines = memolines(*form);
    EXPECT_EQ(lines[0].trimmed(), "oneready");
    EXPECT_EQ(lines[1].trimmed(), "oneready");
    EXPECT_EQ(zov::screencursor.row(), 2);
}

TEST_F(mainwindow, anerrorinarunendsitwithouttheready) {
    language(2000);
    const auto form = make();
    form->builtinprogram = [] {
        zov::printstring("before", 0);
        throw zov::error("Wave 'snd99' not found");
    };
    EXPECT_THROW(form->StartsubmenuClick(), zov::error);
    EXPECT_EQ(memolines(*form)[0].trimmed(), "before");
    EXPECT_EQ(memolines(*form)[1].trimmed(), "");
    // The run is over: the menu is usable again.
    EXPECT_TRUE(form->Startsubmenu->isEnabled());
    EXPECT_FALSE(zov::datafile.is_open());
}

TEST_F(mainwindow, firststartwritesthesettingsfileandthememoryimageisloaded) {
    {
        std::ofstream(zov::ramfilename, std::ios::binary) << "\x05\x06";
    }
    zov::ramimage.fill(9);
    const auto form = make();
    EXPECT_TRUE(std::filesystem::exists(inifile));
    EXPECT_EQ(zov::peek(0), 5);
    EXPECT_EQ(zov::peek(1), 6);
    EXPECT_EQ(zov::peek(2), 0); // the image is emptied before loading
    EXPECT_FALSE(form->Voicesubmenu->isEnabled());
}

TEST_F(mainwindow, settingsticktheirmenuitems) {
    std::ofstream(inifile) << "[Voice]\nvoiceallowed=1\nSAPI5=1\n[keyboard]\nbraillekeys=1\n";
    const auto form = make();
    EXPECT_TRUE(form->usesapi5submenu->isChecked());
    EXPECT_TRUE(form->braillekeyboarditem->isChecked());
    // The voice dialog is off while the speech service is used.
    EXPECT_FALSE(form->Voicesubmenu->isEnabled());
}

namespace fs = std::filesystem;

std::string readbytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Bytes without a pattern, so that ram.dat written over with anything else differs.
std::string noise(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 987654321;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Each data file that cannot be used switches off its own feature only: the creation steps after
// it still run, and one error at the end names every file at fault. The memory image of a failed
// start-up is written back only when it was loaded, so ram.dat never becomes zeros.
TEST_F(mainwindow, afailingfilesswitchesoffonlyitsownfeature) {
    const std::string ramdat = noise(70000);
    const struct {
        const char* name;
        std::function<void(const std::string& inifile)> breakit;
        const char* named; // in the creation error; nullptr: no error
        bool settings, ram, braille, echoes;
    } cases[] = {
        {"all there", [](const std::string&) {}, nullptr, true, true, true, true},
        {"settings file is a folder", [](const std::string& ini) { fs::create_directory(ini); },
         "nejde o obyčejný soubor", false, true, true, true},
        // As a read-only folder would for a user who is not the superuser.
        {"settings file cannot be made on a first start",
         [](const std::string&) {
             std::ofstream("notafolder") << "x";
             zov::settingsfilename = "notafolder/interpret.ini";
         },
         "notafolder/interpret.ini", false, true, true, true},
        {"ram.dat cannot be read",
         [](const std::string&) {
             fs::remove(zov::ramfilename);
             fs::create_symlink(zov::ramfilename, zov::ramfilename);
         },
         "Cannot read", true, false, true, true},
        {"braille table missing", [](const std::string&) { fs::remove("czech.ebt"); }, "czech.ebt",
         true, true, false, true},
        {"braille table is a folder",
         [](const std::string&) {
             fs::remove("czech.ebt");
             fs::create_directory("czech.ebt");
         },
         "czech.ebt", true, true, false, true},
        {"key file missing", [](const std::string&) { fs::remove("czech.eky"); }, "czech.eky", true,
         true, true, false},
    };
    for (const auto& c : cases) {
        fs::remove_all("czech.ebt");
        copydatafiles();
        fs::remove_all(inifile);
        fs::remove_all(zov::ramfilename);
        zov::settingsfilename = inifile;
        std::ofstream(zov::ramfilename, std::ios::binary) << ramdat;
        zov::brlcharcount = 0;
        zov::echotable.fill({});
        c.breakit(inifile);
        creationerror.clear();
        const bool ramwasfile =
            fs::symlink_status(zov::ramfilename).type() == fs::file_type::regular;

        const auto form = make();
        if (c.named) {
            EXPECT_NE(creationerror.find(c.named), std::string::npos)
                << c.name << ": " << creationerror;
        } else {
            EXPECT_EQ(creationerror, "") << c.name;
        }
        EXPECT_EQ(fs::is_regular_file(zov::settingsfilename), c.settings) << c.name;
        EXPECT_EQ(zov::ramimageloaded(), c.ram) << c.name;
        EXPECT_EQ(zov::brlcharcount > 0, c.braille) << c.name;
        EXPECT_EQ(!zov::echotable[0].echo.empty(), c.echoes) << c.name;

        // The program ends: ram.dat is as it was, byte for byte (the 70000-byte file keeps its
        // tail), also when the image was never loaded.
        form->close();
        if (ramwasfile) {
            EXPECT_TRUE(readbytes(zov::ramfilename) == ramdat) << c.name;
        } else {
            EXPECT_TRUE(fs::is_symlink(zov::ramfilename)) << c.name;
        }
    }
    fs::remove_all("czech.ebt");
    fs::remove_all(inifile);
    fs::remove_all(zov::ramfilename);
    fs::remove("notafolder");
    copydatafiles();
}

// A settings file too large to read: the defaults, said once in a box after the window is up,
// and the file is never written, while the changes hold for the session.
TEST_F(mainwindow, asettingsfiletoolargeisnotreadandnotwritten) {
    const std::string head = "[environment]\nlanguage=2000\n[keyboard]\nbraillekeys=1\n";
    const std::string large = head + ";" + std::string(zov::maxsettingsbytes, 'x') + "\n";
    std::ofstream(inifile, std::ios::binary) << large;
    const auto form = make();
    EXPECT_EQ(creationerror, "");
    EXPECT_EQ(form->windowTitle().toStdString(), "interpret - Překladač Zoveka Basicu");
    EXPECT_FALSE(form->braillekeyboarditem->isChecked());

    QString said;
    {
        zovtest::modalscript script({zovtest::acceptmessage(said)});
        for (int i = 0; i < 50 && said.isEmpty(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_TRUE(script.unexpected.empty());
    }
    EXPECT_TRUE(said.startsWith(zov::qtext(zov::text(zov::textid::settingstoolarge))))
        << said.toStdString();
    EXPECT_TRUE(said.endsWith(QString::fromStdString(inifile))) << said.toStdString();

    zov::braillekeys = true;
    zov::savesettings();
    EXPECT_TRUE(zov::readbool("keyboard", "braillekeys", false));
    EXPECT_TRUE(readbytes(inifile) == large);
    // Made again (as when the language dialog reads the language): no second box.
    const auto again = make();
    {
        zovtest::modalscript script({});
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(script.unexpected.empty());
    }
}

// The braille keyboard item: its tones play before the mode changes, so when they fail the mode
// stays and the tick shows it.
TEST_F(mainwindow, braillekeyboarditemtickfollowsthemode) {
    language(2000);
    const auto form = make();
    const auto choose = [&] { // the menu flips the tick, then the command runs
        form->braillekeyboarditem->setChecked(!form->braillekeyboarditem->isChecked());
        form->braillekeyboarditemClick();
    };
    choose();
    EXPECT_TRUE(zov::braillekeys);
    EXPECT_TRUE(form->braillekeyboarditem->isChecked());
    zov::setmainwavelist(nullptr); // no sound device: the tones fail
    EXPECT_THROW(choose(), zov::error);
    EXPECT_TRUE(zov::braillekeys);
    EXPECT_TRUE(form->braillekeyboarditem->isChecked());
    zov::braillekeys = false;
}

} // namespace
