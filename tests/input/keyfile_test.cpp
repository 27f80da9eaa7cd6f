/*
 * Checks how lines of the form number=text become entries of zov::echotable, and which lines make
 * the load throw. The fixture clears the shared tables and points zov::keyfilename at a file named
 * after the running test; load() then writes the content there and reads it back through
 * zov::loadkeyfile(), so a test only supplies text and looks at the table. The table is global, so
 * a test that loads more than once has to clear it in between.
 */
#include "input/keyfile.h"

#include "testfiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class keyfiletest : public ::testing::Test {
  protected:
    void SetUp() override {
        zovtest::cleartables();
        zov::keyfilename = zovtest::testfilename(".eky");
    }
    void load(const std::string& content) {
        zovtest::writefile(zov::keyfilename, content);
        zov::loadkeyfile();
    }
};

TEST_F(keyfiletest, linesbecomeentriesinfileorder) {
    struct linecase {
        const char* line;
        int key;
        const char* echo;
    };
    // A key keeps only the low eight bits of its number: 300 - 256 = 44, -1 gives 255, and so does
    // 2147483647. The text begins right after the first '=', so "61=a=b" yields "a=b".
    const std::vector<linecase> cases = {
        {"44=comma", 44, "comma"},
        {"300=low eight bits", 44, "low eight bits"},
        {"-1=negative wraps", 255, "negative wraps"},
        {"  +65=blanks and sign", 65, "blanks and sign"},
        {"\t66=tab", 66, "tab"},
        {"256=zero", 0, "zero"},
        {"-2147483648=smallest", 0, "smallest"},
        {"2147483647=largest", 255, "largest"},
        {"61=a=b", 61, "a=b"},
        {"32=", 32, ""},
        {"33= spaced ", 33, " spaced "},
        {"34=crlf\r", 34, "crlf"},
    };
    std::string content;
    for (const auto& c : cases)
        content += std::string(c.line) + "\n\n"; // empty lines between take no entry
    load(content);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].line);
        EXPECT_EQ(zov::echotable[i].key, cases[i].key);
        EXPECT_EQ(zov::echotable[i].echo, cases[i].echo);
    }
    EXPECT_EQ(zov::echotable[cases.size()].key, 0);
    EXPECT_EQ(zov::echotable[cases.size()].echo, "");
}

TEST_F(keyfiletest, afterentry255thenextlinewrapstoentry0) {
    std::string content;
    for (int i = 0; i < 258; ++i)
        content += std::to_string(i) + "=line" + std::to_string(i) + "\n";
    load(content);
    EXPECT_EQ(zov::echotable[0].echo, "line256");
    EXPECT_EQ(zov::echotable[0].key, 0);
    EXPECT_EQ(zov::echotable[1].echo, "line257");
    EXPECT_EQ(zov::echotable[2].echo, "line2");
    EXPECT_EQ(zov::echotable[255].echo, "line255");
}

TEST_F(keyfiletest, badnumberstopsloadingandkeepsearlierentries) {
    const std::vector<std::string> badlines = {
        "abc=x",
        "65 =trailing blank",
        "6 5=inner blank",
        "=no number",
        "no equals sign",
        "67",
        " -1",
        "+=sign only",
        "0x41=hex",
        "2147483648=too big",
        "-2147483649=too small",
        "99999999999999999999999=huge",
    };
    for (const auto& bad : badlines) {
        SCOPED_TRACE(bad);
        // Without this, entry 0 from the previous round would satisfy the checks below even if
        // nothing had been loaded.
        zovtest::cleartables();
        try {
            // The bad line stands between two good ones: "65=a" must survive the error and "66=b"
            // must not be reached.
            load("65=a\n" + bad + "\n66=b\n");
            ADD_FAILURE() << "no error";
        } catch (const zov::error& e) {
            EXPECT_NE(std::string(e.what()).find("not a valid integer"), std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find(zov::keyfilename), std::string::npos) << e.what();
        }
        EXPECT_EQ(zov::echotable[0].key, 65);
        EXPECT_EQ(zov::echotable[0].echo, "a");
        EXPECT_EQ(zov::echotable[1].echo, "");
    }
}

TEST_F(keyfiletest, missingfileraisesnamingit) {
    zov::keyfilename = "english.eky";
    try {
        zov::loadkeyfile();
        FAIL() << "no error";
    } catch (const zov::error& e) {
        EXPECT_NE(std::string(e.what()).find("english.eky"), std::string::npos) << e.what();
    }
}

} // namespace
