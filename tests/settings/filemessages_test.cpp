#include "settings/filemessages.h"

#include "runtime/atomicfile.h"
#include "runtime/cp1250.h"
#include "runtime/memory.h"
#include "settings/profile.h"
#include "settings/texts.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct filemessages : testing::Test {
    fs::path folder = fs::current_path() / "messages";
    filemessages() {
        fs::remove_all(folder);
        fs::create_directories(folder / "afolder");
        std::ofstream(folder / "afile") << "x";
    }
    ~filemessages() override {
        zov::languagebase = 1000;
        zov::ramfilename = "ram.dat";
        zov::settingsfilename.clear();
        fs::remove_all(folder);
    }
};

// A folder that cannot be made and a file that cannot be written are named with the real cause,
// in the interface language, by the settings file and by the memory image alike.
TEST_F(filemessages, afailedwritenamesitscauseintheinterfacelanguage) {
    const std::string blocked = (folder / "afile" / "interpret").string();
    const struct {
        int language;
        std::function<void()> write;
        std::string message;
    } cases[] = {
        {2000, [&] { zov::writebool("voice", "voiceallowed", true); },
         "Cannot make the folder " + blocked + ": a file stands where a folder should be."},
        {1000, [&] { zov::writebool("voice", "voiceallowed", true); },
         "Složku " + blocked + " nelze vytvořit: v cestě stojí soubor místo složky."},
        {3000, [&] { zov::saveramimage(); },
         "Priečinok " + blocked + " nemožno vytvoriť: v ceste stojí súbor namiesto priečinka."},
        {2000,
         [&] {
             zov::settingsfilename = (folder / "afolder").string();
             zov::writebool("voice", "voiceallowed", true);
         },
         "Cannot write the file " + (folder / "afolder").string() + ": it is not a plain file."},
    };
    for (const auto& c : cases) {
        zov::languagebase = c.language;
        zov::settingsfilename = blocked + "/interpret.ini";
        zov::ramfilename = blocked + "/ram.dat";
        zov::clearramimage();
        std::ofstream(folder / "empty.dat");
        const std::string ramfile = zov::ramfilename;
        zov::ramfilename = (folder / "empty.dat").string();
        zov::loadramimage(); // loaded, so that it is written back
        zov::ramfilename = ramfile;
        try {
            c.write();
            ADD_FAILURE() << c.message << ": no error";
        } catch (const zov::error& failure) {
            EXPECT_EQ(std::string(failure.what()), c.message);
        }
    }
}

TEST_F(filemessages, eachcauseofawritehasitsownwords) {
    zov::languagebase = 2000;
    const struct {
        zov::writefault fault;
        int cause;
        const char* said;
    } cases[] = {
        {zov::writefault::denied, EACCES, "you may not write there"},
        {zov::writefault::readonlyfile, 0, "the file is read-only"},
        {zov::writefault::readonlydisk, EROFS, "the disk is read-only"},
        {zov::writefault::diskfull, ENOSPC, "the disk is full"},
        {zov::writefault::missingfolder, ENOENT, "a folder on the way does not exist"},
        {zov::writefault::other, EIO, "Input/output error"},
    };
    for (const auto& c : cases) {
        const zov::writeerror failure("", "/x/y", false, c.fault, c.cause);
        EXPECT_EQ(zov::writefailuremessage(failure),
                  std::string("Cannot write the file /x/y: ") + c.said + ".");
    }
}

TEST_F(filemessages, areadfailurenamesitscause) {
    zov::languagebase = 3000;
    const struct {
        zov::filefault fault;
        const char* message;
    } cases[] = {
        {zov::filefault::missing, "Súbor a.bas neexistuje."},
        {zov::filefault::denied, "Súbor a.bas nemáte právo čítať."},
        {zov::filefault::folder, "a.bas je priečinok, nie súbor."},
        {zov::filefault::notregular,
         "a.bas nie je obyčajný súbor, ale rúra alebo zariadenie; otvoriť možno len súbor."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zov::readfailuremessage({c.fault, 0, {}}, "a.bas"), c.message);
}

} // namespace
