/*
 * Checks how a braille table file is read into the global prefix and character arrays and their
 * counts. Each test clears the tables, writes a small file, loads it and compares the entries in
 * use with the expected ones. The rest covers what the loader does to state left from before:
 * counts, entries past the limit and the warning text. That state is global, so it carries over
 * from load to load unless a test clears it.
 */
#include "input/brailletable.h"

#include "testfiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace zov {

// For comparing and printing whole tables in the cases below.
bool operator==(const brlpreftype& a, const brlpreftype& b) {
    // These operators and the PrintTo functions stand in namespace zov because the test library
    // finds them through the namespace of the types they take.
    return a.name == b.name && a.dots == b.dots;
}
bool operator==(const brlchartype& a, const brlchartype& b) {
    return a.prefix == b.prefix && a.text == b.text && a.dots == b.dots;
}
void PrintTo(const brlpreftype& p, std::ostream* os) {
    *os << "{" << p.name << "|" << p.dots << "}";
}
void PrintTo(const brlchartype& c, std::ostream* os) {
    *os << "{" << c.prefix << "|" << c.text << "|" << c.dots << "}";
}

} // namespace zov

namespace {

using zov::brlchartype;
using zov::brlpreftype;

// Copies only the entries that the count covers, since the array behind it may still hold older
// ones that are not part of the table.
std::vector<brlpreftype> loadedprefixes() {
    return {zov::brlprefixes.begin(), zov::brlprefixes.begin() + zov::brlprefixcount};
}
std::vector<brlchartype> loadedchars() {
    return {zov::brlchars.begin(), zov::brlchars.begin() + zov::brlcharcount};
}

class brailletabletest : public ::testing::Test {
  protected:
    // The file name is set before each test, so load and the tests that call the loader directly
    // read a file of their own, not the shipped table.
    void SetUp() override {
        zovtest::cleartables();
        zov::brailletablename = zovtest::testfilename(".ebt");
    }
    // The file is written in full before loading, and an exception from the loader passes on to
    // the test.
    void load(const std::string& content) {
        zovtest::writefile(zov::brailletablename, content);
        zov::loadbrailletable();
    }
};

// One file given as lines, with the complete contents expected in both tables, so an entry too
// many fails as well as a missing one.
struct tablecase {
    const char* what;
    std::vector<std::string> lines;
    std::vector<brlpreftype> prefixes;
    std::vector<brlchartype> chars;
};

TEST_F(brailletabletest, formatcases) {
    // Headers lose their first and last character whatever these are. "[charactersX" therefore
    // opens the plain section and keeps v=5, "[characters]]" gives the unknown name "characters]"
    // and loses w=4, and "[#cap" gives the prefix "#ca".
    const std::vector<tablecase> cases = {
        {"prefix lines need a leading #; other lines of the section are ignored",
         {"[prefixes]", "#cap=6", "cap=5", "", "a comment", "#num=3456"},
         {{"#cap", "6"}, {"#num", "3456"}},
         {}},
        {"the same line is plain in [characters] and prefixed in [#cap]",
         {"[characters]", "a=1", "[#cap]", "A=1"},
         {},
         {{"", "a", "1"}, {"#cap", "A", "1"}}},
        {"lines before the first header and unknown sections contribute nothing",
         {"a=1", "#cap=6", "[comment]", "b=12", "#x=1", "[characters]", "c=14"},
         {},
         {{"", "c", "14"}}},
        {"empty lines in character sections do not count",
         {"[characters]", "", "a=1", "", "", "[#num]", "", "1=1", ""},
         {},
         {{"", "a", "1"}, {"#num", "1", "1"}}},
        {"split at the first =; no = gives the whole line twice; blanks are kept",
         {"[characters]", "==36", "a=1=2", "=", "abc", " b = 12 "},
         {},
         {{"", "", "=36"},
          {"", "a", "1=2"},
          {"", "", ""},
          {"", "abc", "abc"},
          {"", " b ", " 12 "}}},
        {"a prefix line without = is name and dots at once",
         {"[prefixes]", "#odd"},
         {{"#odd", "#odd"}},
         {}},
        {"CR LF line ends read like LF",
         {"[prefixes]\r", "#cap=6\r", "[characters]\r", "a=1\r", "\r", "[#cap]\r", "A=1\r"},
         {{"#cap", "6"}},
         {{"", "a", "1"}, {"#cap", "A", "1"}}},
        {"a second prefixes section starts again from the first entry",
         {"[prefixes]", "#a=1", "#b=2", "[prefixes]", "#c=3"},
         {{"#c", "3"}},
         {}},
        {"character sections number on in file order, duplicates kept",
         {"[#cap]", "A=1", "[characters]", "a=1", "[#cap]", "B=12", "[characters]", "a2=1"},
         {},
         {{"#cap", "A", "1"}, {"", "a", "1"}, {"#cap", "B", "12"}, {"", "a2", "1"}}},
        {"odd headers: name is the header without first and last character",
         {"[", "x=1", "[#]", "y=2", "[#cap", "z=3", "[characters]]", "w=4", "[charactersX", "v=5"},
         {},
         {{"#", "y", "2"}, {"#ca", "z", "3"}, {"", "v", "5"}}},
        {"a header is never an entry, also in a character section",
         {"[characters]", "a=1", "[unknown]", "[characters]", "b=12"},
         {},
         {{"", "a", "1"}, {"", "b", "12"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed for every case, because a file without a prefixes section leaves the prefixes of
        // the case before it in place.
        zovtest::cleartables();
        load(zovtest::joinlines(c.lines));
        EXPECT_EQ(loadedprefixes(), c.prefixes);
        EXPECT_EQ(loadedchars(), c.chars);
        EXPECT_EQ(zov::brailletablewarning, "");
    }
}

// The two counts behave differently: characters are counted anew on each load, from 7 down to 1
// here, while prefixes start again only at a [prefixes] header.
TEST_F(brailletabletest, prefixcountsurviveswithoutprefixessection) {
    zov::brlprefixcount = 1;
    zov::brlprefixes[0] = {"#cap", "6"};
    zov::brlcharcount = 7;
    load("[characters]\na=1\n");
    EXPECT_EQ(zov::brlprefixcount, 1);
    EXPECT_EQ(zov::brlcharcount, 1);
}

TEST_F(brailletabletest, missingfileraisesnamingitandleavesnocharacters) {
    zov::brlcharcount = 5;
    zov::brailletablename = "nosuchtable.ebt";
    try {
        zov::loadbrailletable();
        FAIL() << "no error";
    } catch (const zov::error& e) {
        EXPECT_NE(std::string(e.what()).find("nosuchtable.ebt"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("not found"), std::string::npos) << e.what();
    }
    // The old count of 5 is dropped even though the load failed, so no characters of an earlier
    // table stay in use under the new name.
    EXPECT_EQ(zov::brlcharcount, 0);
}

TEST_F(brailletabletest, linesbeyondthetableareignoredandreportedonce) {
    std::vector<std::string> lines{"[prefixes]"};
    // 13 prefixes for 10 places leave 3 over, and 300 characters for 254 places leave 46 over.
    // These are the two numbers expected in the warning.
    for (int i = 0; i < 13; ++i)
        lines.push_back("#p" + std::to_string(i) + "=" + std::to_string(i));
    lines.push_back("[characters]");
    for (int i = 0; i < 300; ++i)
        lines.push_back("c" + std::to_string(i) + "=1");
    // The two entries past the ones in use must stay as they were: nothing outside is written.
    zov::brlchars[254] = {"", "untouched", "x"};
    zov::brlchars[255] = {"", "untouched", "y"};
    load(zovtest::joinlines(lines));

    EXPECT_EQ(zov::brlprefixcount, zov::maxbrlprefixes);
    // Index 9 and, below, index 253 are the last places in use. Their names show that the first
    // lines of the file are kept and the later ones dropped.
    EXPECT_EQ(zov::brlprefixes[9].name, "#p9");
    EXPECT_EQ(zov::brlcharcount, zov::maxbrlchars);
    EXPECT_EQ(zov::brlchars[253].text, "c253");
    EXPECT_EQ(zov::brlchars[254].text, "untouched");
    EXPECT_EQ(zov::brlchars[255].text, "untouched");
    const std::string& warning = zov::brailletablewarning;
    EXPECT_NE(warning.find("3 prefix"), std::string::npos) << warning;
    EXPECT_NE(warning.find("46 character"), std::string::npos) << warning;

    // A table that fits clears the warning of an earlier load.
    load("[characters]\na=1\n");
    EXPECT_EQ(zov::brailletablewarning, "");
}

} // namespace
