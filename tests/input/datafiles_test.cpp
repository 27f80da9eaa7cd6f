// The shipped braille table and key files: they load cleanly, the braille is correct Czech
// braille, and every echo is safe to speak through speech markup.
#include "input/brailletable.h"
#include "input/chords.h"
#include "input/keyfile.h"

#include "testfiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

// The directory comes from the build as a macro, so the program need not be started from the
// source tree.
const std::string datadir = ZOV_DATADIR;

// Puts the shipped file in the working directory, where the loaders are given its bare name.
// Overwriting keeps a copy left by an earlier test or run from making the copy fail.
void copytohere(const std::string& name) {
    std::filesystem::copy_file(datadir + "/" + name, name,
                               std::filesystem::copy_options::overwrite_existing);
}

class brailletablefile : public ::testing::Test {
  protected:
    void SetUp() override {
        zovtest::cleartables();
        copytohere("czech.ebt");
        zov::brailletablename = "czech.ebt";
        zov::loadbrailletable();
    }
    // Returns "?" for an unknown prefix. That can never equal a chord made of digits, so a missing
    // prefix shows up as a failed comparison.
    zov::ansistring dotsof(const zov::ansistring& prefixname) {
        for (std::size_t i = 0; i < zov::brlprefixcount; ++i)
            if (zov::brlprefixes[i].name == prefixname)
                return zov::brlprefixes[i].dots;
        return "?";
    }
    // An empty prefix name selects the plain characters. Being a set, the result hides duplicates
    // and table order and answers only whether a text can be written.
    std::set<zov::ansistring> textsof(const zov::ansistring& prefixname) {
        std::set<zov::ansistring> texts;
        for (std::size_t i = 0; i < zov::brlcharcount; ++i)
            if (zov::brlchars[i].prefix == prefixname)
                texts.insert(zov::brlchars[i].text);
        return texts;
    }
};

// A chord the keyboard can produce: distinct dots 1 to 6 in ascending order.
bool wellformedchord(const zov::ansistring& dots) {
    if (dots.empty())
        return false;
    // Starting at '0' makes '1' the lowest dot accepted. Requiring each dot to exceed the last
    // rejects "41" for its order and "11" for its repetition.
    char last = '0';
    for (char dot : dots) {
        if (dot <= last || dot > '6')
            return false;
        last = dot;
    }
    return true;
}

std::string unicodecells(const zov::ansistring& dots) {
    // One braille cell: U+2800 plus a bit per dot, written as UTF-8 (always three bytes).
    unsigned bits = 0;
    // Dot 1 is bit 0, so "146" sets bits 0, 3 and 5, which is 0x29, and the cell is U+2829.
    for (char dot : dots)
        bits |= 1u << (dot - '1');
    const unsigned code = 0x2800 + bits;
    std::string utf8;
    // The three-byte form fits because the code stays between 0x2800 and 0x283F for dots 1 to 6.
    // U+2829 becomes E2 A0 A9.
    utf8.push_back(static_cast<char>(0xE0 | (code >> 12)));
    utf8.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    return utf8;
}

TEST_F(brailletablefile, loadswithitsprefixesandsections) {
    // An empty warning means that no line was dropped for want of room in the tables.
    EXPECT_EQ(zov::brailletablewarning, "");
    EXPECT_EQ(dotsof("#cap"), "6");
    EXPECT_EQ(dotsof("#num"), "3456");
    for (std::size_t i = 0; i < zov::brlprefixcount; ++i)
        EXPECT_TRUE(wellformedchord(zov::brlprefixes[i].dots)) << zov::brlprefixes[i].name;
    for (std::size_t i = 0; i < zov::brlcharcount; ++i)
        EXPECT_TRUE(wellformedchord(zov::brlchars[i].dots)) << zov::brlchars[i].text;

    // The letters are single Windows-1250 bytes, as in the loaded table, so each char can be
    // looked up as a text of its own. They are converted to UTF-8 only for the failure message.
    const zov::ansistring small = "abcdefghijklmnopqrstuvwxyz\xE1\xE8\xEF\xE9\xEC\xED\xF2\xF3\xF8"
                                  "\x9A\x9D\xFA\xF9\xFD\x9E"; // á č ď é ě í ň ó ř š ť ú ů ý ž
    const zov::ansistring capital = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC1\xC8\xCF\xC9\xCC\xCD\xD2\xD3"
                                    "\xD8\x8A\x8D\xDA\xD9\xDD\x8E";
    const auto plain = textsof("");
    const auto capitals = textsof("#cap");
    for (char c : small)
        EXPECT_TRUE(plain.count(zov::ansistring(1, c))) << zovtest::utf8fromansi({c});
    for (char c : capital)
        EXPECT_TRUE(capitals.count(zov::ansistring(1, c))) << zovtest::utf8fromansi({c});
    for (const char* mark : {".", ",", ";", ":", "?", "!", "-", "(", ")", "\"", "'"})
        EXPECT_TRUE(plain.count(mark)) << mark;
    const auto digits = textsof("#num");
    for (char digit = '0'; digit <= '9'; ++digit)
        EXPECT_TRUE(digits.count(zov::ansistring(1, digit))) << digit;
}

// The calls share one prefix state, so their order matters. After "3456" the chord "12" reads as
// "2" and not "b"; the blank ends the digits. The capital sign then covers only the first "146",
// and the second gives the small letter.
TEST_F(brailletablefile, outermostkeysgivethedashandanumbersigngivesdigits) {
    EXPECT_EQ(zov::translatechord("36"), "-");
    EXPECT_EQ(zov::translatechord("3456"), "");
    EXPECT_EQ(zov::translatechord("12"), "2");
    EXPECT_EQ(zov::translatechord(" "), " ");
    EXPECT_EQ(zov::translatechord("6"), "");
    EXPECT_EQ(zov::translatechord("146"), "\xC8"); // Č
    EXPECT_EQ(zov::translatechord("146"), "\xE8"); // č
}

// Every entry, typed after its prefix sign, must read back as its text through the Czech
// grade-1 table of liblouis, an independent account of Czech braille.
TEST_F(brailletablefile, everyentryagreeswithliblouis) {
    // A missing tool skips the test instead of failing it, since the comparison needs an outside
    // program.
    if (std::system("command -v lou_translate >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "lou_translate is not installed (Debian package liblouis-bin)";
    std::vector<std::string> expected;
    std::ofstream cells("cells.txt", std::ios::binary);
    for (std::size_t i = 0; i < zov::brlcharcount; ++i) {
        const zov::brlchartype& entry = zov::brlchars[i];
        // A prefixed entry is preceded by the cell of its sign. A #cap entry with dots 146 becomes
        // the cell for dot 6 followed by the cell for 146, all on one line.
        if (!entry.prefix.empty())
            cells << unicodecells(dotsof(entry.prefix));
        cells << unicodecells(entry.dots) << "\n";
        expected.push_back(zovtest::utf8fromansi(entry.text));
    }
    // Closing flushes the cells to disk before the other process reads them.
    cells.close();
    // Backward translation turns braille into text, and unicode.dis makes the tool read Unicode
    // braille cells. If the command fails, text.txt holds nothing worth comparing, so the test
    // stops here.
    ASSERT_EQ(std::system("lou_translate --backward unicode.dis,cs-g1.ctb <cells.txt >text.txt"),
              0);
    std::ifstream text("text.txt", std::ios::binary);
    std::string line;
    // Line i of the output belongs to entry i, because one line was written for each entry in
    // table order.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(std::getline(text, line)) << "liblouis gave fewer lines than entries";
        const zov::brlchartype& entry = zov::brlchars[i];
        EXPECT_EQ(line, expected[i]) << "entry \"" << expected[i] << "\", prefix " << entry.prefix
                                     << ", dots " << entry.dots;
    }
}

// The printable characters of Windows-1250: all but controls, delete and the five undefined bytes.
std::vector<unsigned char> printablecharacters() {
    std::vector<unsigned char> codes;
    // The counter is an int because an unsigned char could never reach 256 and the loop would not
    // end.
    for (int code = 32; code < 256; ++code)
        if (code != 0x7F && code != 0x81 && code != 0x83 && code != 0x88 && code != 0x90 &&
            code != 0x98)
            codes.push_back(static_cast<unsigned char>(code));
    return codes;
}

// Character data that any XML parser takes as it stands: no markup start, no entity, no "]]>",
// no control character, nothing outside Windows-1250.
std::string markupproblem(const zov::ansistring& echo) {
    if (echo.find('<') != std::string::npos)
        return "contains <";
    if (echo.find('&') != std::string::npos)
        return "contains &";
    if (echo.find("]]>") != std::string::npos)
        return "contains ]]>";
    // Where plain char is signed, bytes from 0x80 up are negative, and without the cast accented
    // letters would count as control characters.
    for (char c : echo)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "contains a control character";
    // The conversion throws on a byte it cannot map, and that is turned into a problem text here.
    try {
        zovtest::utf8fromansi(echo);
    } catch (const std::exception&) {
        return "not Windows-1250";
    }
    return "";
}

TEST(keyfiles, everyprintablecharacterhasasafespokenname) {
    struct languagecase {
        const char* file;
        const char* comma;
        const char* space;
        const char* dash;
    };
    const std::vector<languagecase> cases = {
        {"czech.eky", "\xE8\xE1rka", "mezera", "poml\xE8ka"},
        {"slovak.eky", "\xE8iarka", "medzera", "poml\xE8ka"},
        {"english.eky", "comma", "space", "dash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Names left from the previous language would otherwise hide gaps in this file.
        zovtest::cleartables();
        copytohere(c.file);
        zov::keyfilename = c.file;
        ASSERT_NO_THROW(zov::loadkeyfile());

        std::map<unsigned char, zov::ansistring> echoes;
        for (const auto& entry : zov::echotable) {
            // Slots without an echo are skipped, so a character whose line has an empty name is
            // reported as missing below.
            if (entry.echo.empty())
                continue;
            // emplace refuses a key already present, which exposes a second line for the same
            // character.
            EXPECT_TRUE(echoes.emplace(entry.key, entry.echo).second)
                << "two lines for " << int(entry.key);
            EXPECT_EQ(markupproblem(entry.echo), "") << int(entry.key);
        }
        for (unsigned char code : printablecharacters())
            EXPECT_TRUE(echoes.count(code)) << "no name for character " << int(code);
        // Indexing adds an empty name for a missing key, so these lookups must follow the
        // completeness check above, or they would hide a gap from it.
        EXPECT_EQ(echoes[','], c.comma);
        EXPECT_EQ(echoes[' '], c.space);
        EXPECT_EQ(echoes['-'], c.dash);
    }
}

} // namespace
