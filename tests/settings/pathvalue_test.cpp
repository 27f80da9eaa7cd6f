#include "settings/pathvalue.h"

#include "runtime/cp1250.h"
#include "settings/profile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Every path reads back byte for byte through the settings file; one that Windows-1250 holds is
// stored as its bytes, as always, so older readers keep finding it.
TEST(pathvalue, everypathreadsbackthroughthesettingsfile) {
    const struct {
        std::string path;
        bool plain; // stored as Windows-1250 bytes
    } cases[] = {
        {"/home/a/x.bas", true},
        {"/home/a/Dokumenty/příklad.bas", true},
        {"/home/a/Документы/пример.bas", false},
        {"/home/a/\xe9t\xe9.bas", false}, // not UTF-8: Latin-1 bytes of an old file system
        {"/home/a/100%.bas", true},
        {"/home/a/file:///x.bas", true},
        {"file:///looks/like/a/uri", false},
        {"/home/a/line\nbreak.bas", false},
        {"/home/a/ends with a blank ", false},
        {"\"/quoted.bas\"", false},
        {"/home/a/日本.bas", false},
    };
    std::filesystem::remove("paths.ini");
    zov::settingsfilename = "paths.ini";
    for (const auto& c : cases) {
        const zov::ansistring value = zov::pathvalue(c.path);
        EXPECT_EQ(value == zov::utf8toansi(c.path), c.plain) << c.path;
        if (!c.plain) {
            EXPECT_TRUE(value.starts_with("file://")) << value;
            for (const char byte : value)
                EXPECT_TRUE(byte > 0x20 && byte < 0x7F) << value;
        }
        zov::writestring("program", "file", value);
        EXPECT_EQ(zov::pathfromvalue(zov::readstring("program", "file", {})), c.path) << c.path;
    }
    std::filesystem::remove("paths.ini");
}

TEST(pathvalue, amalformedescapeiskeptasitstands) {
    EXPECT_EQ(zov::pathfromvalue("file:///a%2/b%zz%4"), "/a%2/b%zz%4");
    EXPECT_EQ(zov::pathfromvalue("file:///a%20b"), "/a b");
}

} // namespace
