// Both loaders take any bytes: whatever a file holds, they end, keep their counts within the
// tables and raise at most a zov::error. Under the sanitizer build a write outside a table fails.
#include "input/brailletable.h"
#include "input/keyfile.h"

#include "testfiles.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct badfile {
    const char* what;
    std::string content;
};

std::string randombytes(std::size_t length, unsigned seed, const std::string& alphabet) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string bytes(length, '\0');
    for (char& c : bytes)
        c = alphabet[pick(generator)];
    return bytes;
}

std::vector<badfile> badfiles() {
    std::string allbytes;
    for (int i = 0; i < 256; ++i)
        allbytes.push_back(static_cast<char>(i));
    std::string manylines;
    for (int i = 0; i < 100000; ++i)
        manylines += (i % 3 == 0 ? "[#p" : "") + std::to_string(i) + "=" + std::to_string(i) + "\n";
    std::string manyprefixed = "[prefixes]\n";
    for (int i = 0; i < 100000; ++i)
        manyprefixed += "#" + std::to_string(i) + "=1\n[#x]\n" + std::to_string(i) + "\n";
    return {
        {"empty file", ""},
        {"only line ends", "\n\r\n\r\r\n\n"},
        {"a line of two megabytes", "[characters]\n" + std::string(2'000'000, 'x') + "=1\n"},
        {"a number of two megabytes", std::string(2'000'000, '9') + "=x\n"},
        {"no = anywhere", "[characters]\nabc\n[prefixes]\n#cap\n"},
        {"huge numbers", "99999999999999999999=a\n-99999999999999999999=b\n"},
        {"every byte value", allbytes + "\n" + allbytes},
        {"100000 lines", manylines},
        {"100000 prefixes and sections", manyprefixed},
        {"random bytes", randombytes(200000, 1, allbytes)},
        {"random structure", randombytes(200000, 2, "[]#=\r\n 0123456789-+ac")},
        {"no line end at all", "[characters]\na=1"},
        {"NUL bytes", std::string("[characters]\na\0b=1\n12\0=3\n", 23)},
    };
}

TEST(badinput, loadersstaywithintheirtables) {
    for (const auto& bad : badfiles()) {
        SCOPED_TRACE(bad.what);
        zovtest::cleartables();
        zov::brailletablename = zovtest::testfilename(".ebt");
        zov::keyfilename = zovtest::testfilename(".eky");
        zovtest::writefile(zov::brailletablename, bad.content);
        zovtest::writefile(zov::keyfilename, bad.content);

        EXPECT_NO_THROW(zov::loadbrailletable());
        EXPECT_LE(zov::brlprefixcount, zov::maxbrlprefixes);
        EXPECT_LE(zov::brlcharcount, zov::maxbrlchars);
        try {
            zov::loadkeyfile();
        } catch (const zov::error& e) {
            // A message that names the line and stays short, whatever bytes the line held.
            EXPECT_LT(std::string(e.what()).size(), 300u);
        }
    }
}

TEST(badinput, anunreadablefileisanerror) {
    zovtest::cleartables();
    // A folder cannot be read as a file.
    zov::brailletablename = ".";
    zov::keyfilename = ".";
    EXPECT_THROW(zov::loadbrailletable(), zov::error);
    EXPECT_THROW(zov::loadkeyfile(), zov::error);
}

} // namespace
