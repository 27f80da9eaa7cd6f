#include "settings/profile.h"

#include "support/settingsfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>

using profilefile = zovtest::settingsfolder;
using Strings = std::vector<std::string>;

namespace {

// "Čeština" in Windows-1250.
const std::string cestina = "\xC8"
                            "e\x9Atina";

// A file as a user or an older version may leave it: other case, blanks, CR LF line ends,
// comments, quotes, duplicates, Windows-1250 bytes.
const char* const samplefile = "; written by hand\r\n"
                               "[Voice]\r\n"
                               "VoiceAllowed = 0\r\n"
                               "SAPI5=1\r\n"
                               "person=\xC8"
                               "e\x9Atina  \r\n"
                               "[SOUNDS]\n"
                               "sndvolume=-2500\n"
                               "hex=0x10\n"
                               "upperhex=0X1f\n"
                               "allbits=0xFFFFFFFF\n"
                               "hexonly=0x\n"
                               "badhex=0x1G\n"
                               "plus=+7\n"
                               "plusminus=+-7\n"
                               "words=12abc\n"
                               "fraction=1.5\n"
                               "huge=99999999999\n"
                               "empty=\n"
                               "quoted=\"42\"\n"
                               "spaced=\"  padded  \"\n"
                               "single='x'\n"
                               "unbalanced=\"x\n"
                               "twice=1\n"
                               "twice=2\n"
                               "[keyboard]\n"
                               "braillekeys=2\n"
                               "off=0\n"
                               "negative=-1\n";

TEST_F(profilefile, integersarereadasprofilefunctionsreadthem) {
    writefile(samplefile);
    const struct {
        const char* section;
        const char* key;
        int expected; // with the default 99
    } cases[] = {
        {"voice", "voiceallowed", 0}, {"VOICE", "sapi5", 1},      {"sounds", "sndvolume", -2500},
        {"sounds", "hex", 16},        {"sounds", "upperhex", 31}, {"sounds", "allbits", -1},
        {"sounds", "hexonly", 99},    {"sounds", "badhex", 99},   {"sounds", "plus", 7},
        {"sounds", "plusminus", 99},  {"sounds", "words", 99},    {"sounds", "fraction", 99},
        {"sounds", "huge", 99},       {"sounds", "empty", 99},    {"sounds", "quoted", 42},
        {"sounds", "twice", 1},       {"sounds", "missing", 99},  {"nosection", "hex", 99},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zov::readinteger(c.section, c.key, 99), c.expected) << c.section << "/" << c.key;
}

TEST_F(profilefile, booleansaretrueforanywholenumberbutzero) {
    writefile(samplefile);
    const struct {
        const char* key;
        bool whenfalse; // read with the default false
        bool whentrue;  // read with the default true
    } cases[] = {{"braillekeys", true, true},
                 {"off", false, false},
                 {"negative", true, true},
                 {"missing", false, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(zov::readbool("keyboard", c.key, false), c.whenfalse) << c.key;
        EXPECT_EQ(zov::readbool("keyboard", c.key, true), c.whentrue) << c.key;
    }
    EXPECT_FALSE(zov::readbool("sounds", "words", false));
    EXPECT_TRUE(zov::readbool("sounds", "words", true));
}

TEST_F(profilefile, stringsarebyteswithouttheblanksandquotesaroundthem) {
    writefile(samplefile);
    const struct {
        const char* key;
        std::string expected;
    } cases[] = {{"person", cestina}, {"empty", ""},         {"spaced", "  padded  "},
                 {"single", "x"},     {"unbalanced", "\"x"}, {"missing", "default"}};
    for (const auto& c : cases) {
        const std::string section = c.key == std::string("person") ? "voice" : "sounds";
        EXPECT_EQ(zov::readstring(section, c.key, "default"), c.expected) << c.key;
    }
}

TEST_F(profilefile, longstringsarecut) {
    writefile("[Voice]\nperson=" + std::string(3000, 'a') + "\n");
    EXPECT_EQ(zov::readstring("voice", "person", ""), std::string(zov::maxprofilestring, 'a'));
}

TEST_F(profilefile, filesthatcannotbereadgivedefaults) {
    const struct {
        const char* name;
        std::function<void(profilefile&)> prepare;
    } cases[] = {
        {"missing", [](profilefile&) {}},
        {"directory", [](profilefile& f) { std::filesystem::create_directory(f.path); }},
        {"garbage",
         [](profilefile& f) { f.writefile(std::string("\0\xFF[voice\n=\n]]\x01", 12)); }},
        {"no name", [](profilefile&) { zov::settingsfilename.clear(); }},
    };
    for (const auto& c : cases) {
        SetUp();
        c.prepare(*this);
        EXPECT_EQ(zov::readinteger("voice", "voiceallowed", 5), 5) << c.name;
        EXPECT_TRUE(zov::readbool("voice", "voiceallowed", true)) << c.name;
        EXPECT_EQ(zov::readstring("voice", "person", "x"), "x") << c.name;
    }
}

TEST(settingspath, changestheextensionofthefilename) {
    const struct {
        const char* executable;
        const char* expected;
    } cases[] = {{"/opt/zov/interpret.exe", "/opt/zov/interpret.ini"},
                 {"/opt/zov/interpret", "/opt/zov/interpret.ini"},
                 {"/opt/zov.d/interpret", "/opt/zov.d/interpret.ini"},
                 {"/opt/my.prog.exe", "/opt/my.prog.ini"},
                 {"interpret", "interpret.ini"}};
    for (const auto& c : cases)
        EXPECT_EQ(zov::settingspathfor(c.executable), c.expected) << c.executable;
}

TEST_F(profilefile, firstwritecreatesthefilewiththesectionasnamed) {
    EXPECT_FALSE(zov::settingsfileexists());
    zov::writebool("voice", "voiceallowed", true);
    EXPECT_TRUE(zov::settingsfileexists());
    EXPECT_EQ(readfile(), "[voice]\nvoiceallowed=1\n");

    // Another spelling of the same section adds to it; the heading stays as first written.
    zov::writebool("Voice", "SAPI5", true);
    zov::writeinteger("sounds", "sndvolume", -2500);
    zov::writestring("Voice", "person", cestina);
    EXPECT_EQ(filelines(), (Strings{"[voice]", "voiceallowed=1", "SAPI5=1", "person=" + cestina,
                                    "[sounds]", "sndvolume=-2500"}));
    EXPECT_TRUE(zov::readbool("voice", "sapi5", false));
    EXPECT_EQ(zov::readstring("VOICE", "Person", ""), cestina);
}

TEST_F(profilefile, rewritingakeykeepsthefileandthekeysspelling) {
    writefile(
        "; comment\n[Sounds]\nSndVolume=5\nsndvolume=6\nother=x\n[keyboard]\nbraillekeys=1\n");
    zov::writeinteger("sounds", "sndvolume", -100);
    zov::writebool("KEYBOARD", "BrailleKeys", false);
    EXPECT_EQ(filelines(), (Strings{"; comment", "[Sounds]", "SndVolume=-100", "other=x",
                                    "[keyboard]", "braillekeys=0"}));
}

TEST_F(profilefile, alinebreakinavaluecannotstartanewkey) {
    zov::writestring("Voice", "person", "a\r\n[keyboard]\nbraillekeys=1");
    EXPECT_EQ(zov::readstring("Voice", "person", ""), "a  [keyboard] braillekeys=1");
    EXPECT_FALSE(zov::readbool("keyboard", "braillekeys", false));
}

TEST_F(profilefile, afailedwritereportsthepathandkeepsthefolderclean) {
    const struct {
        const char* name;
        std::function<std::string(profilefile&)> prepare; // gives the settings path
    } cases[] = {
        {"path is a directory",
         [](profilefile& f) {
             std::filesystem::create_directory(f.path);
             return f.path;
         }},
        {"a file stands where the folder should be",
         [](profilefile& f) {
             f.writefile("x");
             return f.path + "/interpret.ini";
         }},
    };
    for (const auto& c : cases) {
        SetUp();
        zov::settingsfilename = c.prepare(*this);
        try {
            zov::writebool("voice", "voiceallowed", true);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const zov::error& e) {
            EXPECT_NE(std::string(e.what()).find(zov::settingsfilename), std::string::npos)
                << e.what();
        }
        // Nothing was created beside it, and a directory in the way is left alone.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                                std::filesystem::directory_iterator()),
                  std::filesystem::exists(path) ? 1 : 0)
            << c.name;
    }
}

// A write that fails half-way (here: the file size limit is hit) leaves the old file whole.
TEST_F(profilefile, afailedwriteleavestheoldfilewhole) {
    const std::string old = "[voice]\nvoiceallowed=1\n";
    writefile(old);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previoushandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = old.size() + 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool raised = false;
    try {
        zov::writestring("Voice", "person", std::string(100, 'x'));
    } catch (const zov::error& e) {
        raised = std::string(e.what()).find(path) != std::string::npos;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previoushandler);

    EXPECT_TRUE(raised);
    EXPECT_EQ(readfile(), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace

namespace {

// A settings file too large to be read is left alone for the session: reads give defaults, writes
// live in memory, the file is never written, and the program is told once. One byte less is read.
TEST_F(profilefile, afiletoolargeisneitherreadnorwritten) {
    int notices = 0;
    zov::setsettingstoolargenotice([&notices] { ++notices; });
    const std::string head = "[environment]\nlanguage=2000\n";
    const auto padded = [&head](std::size_t size) {
        return head + ";" + std::string(size - head.size() - 2, 'x') + "\n";
    };

    writefile(padded(zov::maxsettingsbytes));
    EXPECT_EQ(zov::readinteger("environment", "language", 1000), 2000);
    EXPECT_FALSE(zov::settingsheldinmemory());
    EXPECT_EQ(notices, 0);

    const std::string large = padded(zov::maxsettingsbytes + 1);
    writefile(large);
    EXPECT_EQ(zov::readinteger("environment", "language", 1000), 1000);
    EXPECT_TRUE(zov::settingsheldinmemory());
    for (int i = 0; i < 3; ++i) {
        zov::writeinteger("sounds", "sndvolume", -500 - i);
        zov::writebool("keyboard", "braillekeys", true);
    }
    EXPECT_EQ(zov::readinteger("sounds", "sndvolume", 0), -502);
    EXPECT_TRUE(zov::readbool("keyboard", "braillekeys", false));
    EXPECT_EQ(zov::readinteger("environment", "language", 1000), 1000);
    EXPECT_TRUE(readfile() == large);
    EXPECT_EQ(notices, 1);
    // Nothing was made beside it either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);

    // Even when the file shrinks meanwhile, this session keeps its settings in memory.
    writefile(head);
    EXPECT_EQ(zov::readinteger("sounds", "sndvolume", 0), -502);
    EXPECT_EQ(readfile(), head);
    EXPECT_EQ(notices, 1);
    zov::setsettingstoolargenotice({});
}

} // namespace
