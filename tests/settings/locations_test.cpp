#include "settings/locations.h"

#include "runtime/ansi.h"
#include "runtime/memory.h"
#include "settings/profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Real folders in the test's working folder:
//   portable/             the program with its data files, as the build leaves build/run
//   prefix/bin/interpret  an installed program, its data files in prefix/share/interpret
//   readonly/             the program with its data files, in a folder that cannot be written
//   home/                 an empty home; nodata/ an empty folder; afile, a file
// "Cannot be written" is made real twice: the folder's mode is 0555 (enough for an ordinary
// user), and the check handed in also refuses it (needed when the tests run as root, who may
// write anywhere). canwritein itself is tested on a folder that refuses even root, /proc.
class locationstest : public ::testing::Test {
  protected:
    std::string base;
    std::set<std::string> readonly;

    void SetUp() override {
        // A folder of its own per test: CTest runs the cases of one executable side by side.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        base = (fs::current_path() / ("locations." + std::string(info->name()))).string();
        if (fs::exists(base))
            fs::permissions(base + "/readonly", fs::perms::owner_all);
        fs::remove_all(base);
        for (const char* folder : {"portable", "prefix/bin", "prefix/share/interpret", "readonly",
                                   "home", "nodata", "config"})
            fs::create_directories(base + "/" + folder);
        for (const char* file : {"portable/interpret", "portable/czech.ebt", "portable/sounds.dat",
                                 "prefix/bin/interpret", "prefix/share/interpret/czech.ebt",
                                 "prefix/share/interpret/sounds.dat", "readonly/interpret",
                                 "readonly/czech.ebt", "readonly/sounds.dat", "afile"})
            std::ofstream(base + "/" + file) << "x";
        fs::permissions(base + "/readonly", fs::perms::owner_read | fs::perms::owner_exec |
                                                fs::perms::group_read | fs::perms::group_exec |
                                                fs::perms::others_read | fs::perms::others_exec);
        readonly.insert(base + "/readonly");
    }

    void TearDown() override { fs::permissions(base + "/readonly", fs::perms::owner_all); }

    // A path in the fixture: "@name" is base/name, anything else is taken as it is.
    std::string at(const std::string& path) const {
        return path.starts_with('@') ? base + "/" + path.substr(1) : path;
    }
};

struct row {
    const char* what;
    const char* current;
    const char* executable;
    const char* home;
    const char* xdgconfig;
    const char* xdgdata;
    const char* datafolder;
    const char* settingsfile;
    const char* ramfile;
};

TEST_F(locationstest, FollowsTheRulesForEveryKindOfStart) {
    const row rows[] = {
        {"portable folder, as run.sh starts it", "@portable", "@portable/interpret", "@home", "",
         "", "", "@portable/interpret.ini", "ram.dat"},
        {"installed, started in the home", "@home", "@prefix/bin/interpret", "@home", "", "",
         "@prefix/share/interpret", "@home/.config/interpret/interpret.ini",
         "@home/.local/share/interpret/ram.dat"},
        {"installed, started in a folder of data files", "@portable", "@prefix/bin/interpret",
         "@home", "", "", "", "@home/.config/interpret/interpret.ini", "ram.dat"},
        {"portable program started elsewhere", "@nodata", "@portable/interpret", "@home", "", "",
         "@share/interpret", "@portable/interpret.ini", "@home/.local/share/interpret/ram.dat"},
        {"portable folder that cannot be written", "@readonly", "@readonly/interpret", "@home", "",
         "", "", "@home/.config/interpret/interpret.ini", "@home/.local/share/interpret/ram.dat"},
        {"variables naming a folder and one still to be made", "@home", "@prefix/bin/interpret",
         "@home", "@config", "@nodata/made/later", "@prefix/share/interpret",
         "@config/interpret/interpret.ini", "@nodata/made/later/interpret/ram.dat"},
        {"variables written untidily", "@home", "@prefix/bin/interpret", "@home", "@config/",
         "@nodata/./x/..", "@prefix/share/interpret", "@config/interpret/interpret.ini",
         "@nodata/interpret/ram.dat"},
        {"relative variables", "@home", "@prefix/bin/interpret", "@home", "config", "nodata",
         "@prefix/share/interpret", "@home/.config/interpret/interpret.ini",
         "@home/.local/share/interpret/ram.dat"},
        {"variables naming a file and a folder below a file", "@home", "@prefix/bin/interpret",
         "@home", "@afile", "@afile/below", "@prefix/share/interpret",
         "@home/.config/interpret/interpret.ini", "@home/.local/share/interpret/ram.dat"},
        {"variables naming folders that cannot be written", "@home", "@prefix/bin/interpret",
         "@home", "@readonly", "@readonly/new", "@prefix/share/interpret",
         "@home/.config/interpret/interpret.ini", "@home/.local/share/interpret/ram.dat"},
        {"variables naming folders under /usr", "@home", "@prefix/bin/interpret", "@home", "/usr",
         "/usr/local/share", "@prefix/share/interpret", "@home/.config/interpret/interpret.ini",
         "@home/.local/share/interpret/ram.dat"},
        {"no home and no variables", "@home", "@prefix/bin/interpret", "", "", "",
         "@prefix/share/interpret", "", ""},
        {"no home, but variables", "@home", "@prefix/bin/interpret", "", "@config", "@nodata",
         "@prefix/share/interpret", "@config/interpret/interpret.ini", "@nodata/interpret/ram.dat"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        zov::locationfacts facts;
        facts.currentfolder = at(r.current);
        facts.executablepath = at(r.executable);
        facts.home = at(r.home);
        facts.xdgconfighome = at(r.xdgconfig);
        facts.xdgdatahome = at(r.xdgdata);
        facts.canwrite = [this](const std::string& folder) {
            return !readonly.contains(fs::path(folder).lexically_normal().string()) &&
                   zov::canwritein(folder);
        };
        const zov::locations chosen = zov::decidelocations(facts);
        EXPECT_EQ(chosen.datafolder, at(r.datafolder));
        EXPECT_EQ(chosen.settingsfile, at(r.settingsfile));
        EXPECT_EQ(chosen.ramfile, at(r.ramfile));
    }
}

TEST_F(locationstest, WritingTestsTheFolderForReal) {
    EXPECT_TRUE(zov::canwritein(base + "/home"));
    EXPECT_FALSE(zov::canwritein(base + "/missing"));
    EXPECT_FALSE(zov::canwritein(base + "/afile"));
    // The kernel's process folder takes no new file, not even from root.
    EXPECT_FALSE(zov::canwritein("/proc"));
    // The probe leaves nothing behind.
    EXPECT_TRUE(fs::is_empty(base + "/home"));
}

TEST(locations, TheSystemsFolderIsNeverOneToWriteIn) {
    for (const char* path : {"/usr", "/usr/", "/usr/bin/interpret.ini", "/tmp/../usr/share/x.log"})
        EXPECT_TRUE(zov::insystemfolder(path)) << path;
    for (const char* path : {"/", "/usrlocal/x", "/tmp/usr/x", "relative/usr"})
        EXPECT_FALSE(zov::insystemfolder(path)) << path;
    EXPECT_THROW(zov::refusesystemfolder("/usr/share/speech.log"), zov::error);
    EXPECT_NO_THROW(zov::refusesystemfolder("speech.log"));
}

// The start-up from the process's own environment, then the first writes: the settings file and
// ram.dat go to the XDG folders of the home, which are made (owner only) when first written.
TEST_F(locationstest, InstalledProgramWritesIntoTheHomesFoldersItMakes) {
    const std::string home = base + "/home";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (base + "/afile").c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    zov::setlocations(base + "/prefix/bin/interpret");
    EXPECT_EQ(zov::datapath("czech.ebt"), base + "/prefix/share/interpret/czech.ebt");
    EXPECT_FALSE(zov::settingsfileexists());
    zov::writeinteger("sounds", "sndvolume", -1000);
    EXPECT_EQ(zov::readinteger("sounds", "sndvolume", 0), -1000);
    EXPECT_TRUE(fs::is_regular_file(home + "/.config/interpret/interpret.ini"));
    EXPECT_EQ(fs::status(home + "/.config").permissions(), fs::perms::owner_all);
    zov::loadramimage(); // none yet: an empty image, which is saved
    zov::saveramimage();
    EXPECT_EQ(fs::file_size(home + "/.local/share/interpret/ram.dat"), zov::ramsize);
    EXPECT_FALSE(fs::exists(base + "/prefix/bin/interpret.ini"));

    zov::datafolder.clear();
    zov::settingsfilename.clear();
    zov::ramfilename = "ram.dat";
    ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
