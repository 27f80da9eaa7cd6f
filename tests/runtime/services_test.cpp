#include "runtime/memory.h"
#include "runtime/services.h"
#include "runtime/stack.h"
#include "support/fakes.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

namespace {

struct valcase {
    std::string text;
    double value;
};

class val : public testing::TestWithParam<valcase> {};

TEST_P(val, converts) { EXPECT_EQ(zov::valstring(GetParam().text), GetParam().value) << GetParam().text; }

INSTANTIATE_TEST_SUITE_P(
    valstring, val,
    testing::Values(valcase{"14", 14}, valcase{"14 ", 0}, valcase{"12abc", 0}, valcase{"", 0},
                    valcase{"  -2.5", -2.5}, valcase{"+3", 3}, valcase{"1e3", 1000},
                    valcase{"1e", 0}, valcase{".5", 0.5}, valcase{"5.", 5}, valcase{"-", 0},
                    valcase{"0x10", 0}, valcase{"inf", 0}, valcase{"nan", 0},
                    valcase{"%1F", 31}, valcase{"%FF", 255}, valcase{"%10", 16},
                    valcase{" %ff", 255}, valcase{"-%10", -16}));

TEST(valstring, badhexadecimalraises) {
    for (const char* text : {"%", "%G", "1%2", "%1 ", "%123456789"})
        EXPECT_THROW(zov::valstring(text), zov::error) << text;
}

TEST(leftstring, cuts) {
    EXPECT_EQ(zov::leftstring("10 25 00 ", 2), "10");
    EXPECT_EQ(zov::leftstring("10 25 00 ", 5.9), "10 25");
    EXPECT_EQ(zov::leftstring("abc", 3), "abc");
    EXPECT_EQ(zov::leftstring("abc", 99), "abc");
    EXPECT_EQ(zov::leftstring("abc", 0), "");
    EXPECT_EQ(zov::leftstring("abc", -4), "");
}

TEST(timestring, hoursminutesseconds) {
    zovtest::fakehost host;
    host.clock.hour = 8;
    host.clock.minute = 5;
    host.clock.second = 9;
    EXPECT_EQ(zov::timestring(), "08 05 09 ");
}

TEST(rnd, uniformandremembered) {
    zovtest::fakehost host;
    zov::lastrandom = 0;
    EXPECT_EQ(zov::rnd(0), 0);
    zov::randomize();
    const double first = zov::rnd(1);
    EXPECT_EQ(zov::rnd(0), first);
    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
        const double x = zov::rnd(1);
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
        sum += x;
    }
    EXPECT_NEAR(sum / 10000, 0.5, 0.02);
    // The same seed gives the same numbers.
    zov::randomize();
    EXPECT_EQ(zov::rnd(1), first);
}

TEST(stack, lastinfirstoutandemptygiveszero) {
    zov::clearstack();
    EXPECT_EQ(zov::popline(), 0);
    zov::pushline(80);
    zov::pushline(110);
    EXPECT_EQ(zov::popline(), 110);
    EXPECT_EQ(zov::popline(), 80);
    EXPECT_TRUE(zov::stackempty());
    zov::pushline(5);
    zov::clearstack();
    EXPECT_TRUE(zov::stackempty());
}

TEST(getkey, takesthelastkeyonce) {
    zovtest::fakehost host;
    zov::keybuffer.clear();
    EXPECT_EQ(zov::getkey(), "");
    int delivery = 0;
    host.loop.ondeliver = [&] {
        // Two keys typed before one getkey: the second replaces the first.
        if (delivery++ == 0) {
            zov::keybuffer = "a";
            zov::keybuffer = "b";
        }
    };
    EXPECT_EQ(zov::getkey(), "b");
    EXPECT_EQ(zov::getkey(), "");
}

TEST(getkey, waitsbrieflyinsteadofspinning) {
    zovtest::fakehost host;
    zov::keybuffer.clear();
    const long long before = host.loop.nowms;
    zov::getkey();
    EXPECT_EQ(host.loop.nowms - before, zov::getkeywaitms);
}

TEST(getkey, pollingbacktobackwaitslongeruntilakeyorotherworkcomes) {
    zovtest::fakehost host;
    zov::keybuffer.clear();
    const auto waited = [&] {
        const long long before = host.loop.nowms;
        zov::getkey();
        return host.loop.nowms - before;
    };
    // After a pause, each wait a tenth of the time polled so far, from 10 ms up to 100 ms, which
    // it reaches after a second.
    const auto polluntilthelongestwait = [&] {
        host.loop.nowms += zov::getkeybacktobackms;
        long long polled = 0;
        for (long long wait = 0; wait < zov::getkeyidlewaitms; polled += wait) {
            wait = waited();
            ASSERT_EQ(wait, std::clamp<long long>(polled / zov::getkeyidlefraction,
                                                  zov::getkeywaitms, zov::getkeyidlewaitms))
                << "after " << polled << " ms";
        }
        EXPECT_GE(polled - zov::getkeyidlewaitms, 1000);
        EXPECT_LT(polled - zov::getkeyidlewaitms, 1100);
    };
    polluntilthelongestwait();
    EXPECT_EQ(waited(), zov::getkeyidlewaitms);

    // Something that takes time between two calls, as the game's click does: the short wait.
    host.loop.nowms += zov::getkeybacktobackms;
    EXPECT_EQ(waited(), zov::getkeywaitms);

    // A key ends a long wait the moment it comes, and the next wait is short again.
    polluntilthelongestwait();
    host.loop.at(host.loop.nowms + 3, [] { zov::keybuffer = " "; });
    const long long before = host.loop.nowms;
    EXPECT_EQ(zov::getkey(), " ");
    EXPECT_EQ(host.loop.nowms - before, 3);
    EXPECT_EQ(waited(), zov::getkeywaitms);
}

// Each test has a file of its own: CTest runs the cases side by side in one folder.
struct memoryfixture : testing::Test {
    std::string path = std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                       ".ram.dat";
    memoryfixture() {
        zov::ramfilename = path;
        std::filesystem::remove_all(path);
        zov::ramimage.fill(0);
    }
    ~memoryfixture() override {
        std::filesystem::remove_all(path);
        zov::ramfilename = "ram.dat";
    }
    void writefile(const std::string& bytes) const {
        std::ofstream(path, std::ios::binary) << bytes;
    }
};

TEST_F(memoryfixture, shortfilefillsthestartandsavewritesall) {
    std::string bytes;
    for (int i = 0; i < 100; ++i)
        bytes += static_cast<char>(i + 1);
    writefile(bytes);
    zov::loadramimage();
    EXPECT_EQ(zov::peek(0), 1);
    EXPECT_EQ(zov::peek(99.7), 100);
    EXPECT_EQ(zov::peek(100), 0);
    zov::saveramimage();
    EXPECT_EQ(std::filesystem::file_size(path), 65536u);
}

TEST_F(memoryfixture, missingemptyandlongfiles) {
    zov::loadramimage(); // missing: all zeros, no error
    EXPECT_EQ(zov::peek(50730), 0);
    writefile("");
    EXPECT_NO_THROW(zov::loadramimage());
    EXPECT_EQ(zov::peek(0), 0);
    std::string big(70000, '\x07');
    big[65535] = '\x09';
    writefile(big);
    zov::loadramimage();
    EXPECT_EQ(zov::peek(65535), 9);
    EXPECT_EQ(zov::peek(0), 7);
}

TEST_F(memoryfixture, peekoutsidetheimagegiveszero) {
    zov::ramimage.fill(5);
    for (double address : {-1.0, -1.5, 65536.0, 1e300, -1e300, std::nan("")})
        EXPECT_EQ(zov::peek(address), 0) << address;
    EXPECT_EQ(zov::peek(-0.5), 5); // truncates to 0
}

TEST_F(memoryfixture, failedsavekeepstheoldfilewhole) {
    writefile(std::string(65536, 'o'));
    zov::loadramimage();
    zov::ramimage.fill('n');
    // A write that cannot finish: the file may grow to no more than 1000 bytes.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 1000;
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(zov::saveramimage(), zov::error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::ifstream file(path, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(kept, std::string(65536, 'o'));
    // Nothing half-written is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_EQ(entry.path().filename().string().rfind(path + ".", 0), std::string::npos);
}

// Bytes that are not a pattern, so that a file written over with anything else differs.
std::string noise(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

std::string readbytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// ram.dat after a start-up and a save: only an image that was loaded (or that started empty for
// want of a file) is written, and a longer file keeps its bytes past the image.
TEST_F(memoryfixture, saveonlywhatwasloadedandkeepalongertail) {
    const std::string full = noise(65536), longer = noise(70000), part = noise(100);
    const struct {
        const char* name;
        std::function<void(const std::string&)> prepare; // makes ram.dat at the path
        bool loads;
        std::string expected; // ram.dat after the save; empty: as before
    } cases[] = {
        {"never loaded", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << full; },
         false, ""},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, false, ""},
        {"a link that loops", [](const std::string& p) { std::filesystem::create_symlink(p, p); },
         false, ""},
        {"a pipe", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, false, ""},
        {"missing", [](const std::string&) {}, true, std::string(65536, '\0')},
        {"empty", [](const std::string& p) { std::ofstream(p, std::ios::binary); }, true,
         std::string(65536, '\0')},
        {"short", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << part; }, true,
         part + std::string(65536 - 100, '\0')},
        {"whole", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << full; }, true,
         full},
        {"longer", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << longer; },
         true, longer},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(path);
        c.prepare(path);
        const auto before = std::filesystem::symlink_status(path).type();
        const std::string old =
            before == std::filesystem::file_type::regular ? readbytes(path) : "";
        zov::clearramimage();
        if (std::string(c.name) != "never loaded") {
            if (c.loads)
                EXPECT_NO_THROW(zov::loadramimage()) << c.name;
            else
                EXPECT_THROW(zov::loadramimage(), zov::error) << c.name;
        }
        EXPECT_EQ(zov::ramimageloaded(), c.loads) << c.name;
        EXPECT_NO_THROW(zov::saveramimage()) << c.name;
        EXPECT_EQ(std::filesystem::symlink_status(path).type(),
                  c.loads ? std::filesystem::file_type::regular : before)
            << c.name;
        if (std::filesystem::symlink_status(path).type() == std::filesystem::file_type::regular) {
            EXPECT_TRUE(readbytes(path) == (c.loads ? c.expected : old)) << c.name;
        }
    }
    std::filesystem::remove_all(path);
}

} // namespace
