#include "braille/brlapi/brlapidisplay.h"
#include "braille/brlapi/brlapikeys.h"
#include "privatebrltty.h"

#include <brlapi.h>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using zov::braillekey;

TEST(brlapikeys, thekeysthatthedisplaygivesmeanwhattheterminaldoes) {
    struct keycase {
        brlapi_keyCode_t code;
        std::optional<braillekey> key;
    };
    // An empty key means that the code is dropped. Dots 1 and 6 are the bits 0x01 and 0x20,
    // together 0x21. Delete (0x7F) becomes backspace and line feed becomes a carriage return, the
    // codes the terminal uses for these keys.
    const keycase cases[] = {
        {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNUP, braillekey{braillekey::lineup, 0}},
        {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNDN, braillekey{braillekey::linedown, 0}},
        {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINLT, braillekey{braillekey::panleft, 0}},
        {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINRT, braillekey{braillekey::panright, 0}},
        {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_PASSDOTS | BRLAPI_DOT1 | BRLAPI_DOT6,
         braillekey{braillekey::dots, 0x21}},
        {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_PASSDOTS, braillekey{braillekey::dots, 0}},
        {BRLAPI_KEY_TYPE_SYM | 'a', braillekey{braillekey::character, 'a'}},
        {BRLAPI_KEY_TYPE_SYM | ' ', braillekey{braillekey::character, ' '}},
        {BRLAPI_KEY_TYPE_SYM | 0x7F, braillekey{braillekey::character, 0x08}},
        {BRLAPI_KEY_SYM_BACKSPACE, braillekey{braillekey::character, 0x08}},
        {BRLAPI_KEY_SYM_LINEFEED, braillekey{braillekey::character, '\r'}},
        {BRLAPI_KEY_SYM_ESCAPE, braillekey{braillekey::character, 0x1B}},
        // Windows-1250 has ň (0xF2) and š (0x9A); it has no code for ∞, which is dropped.
        {BRLAPI_KEY_SYM_UNICODE | 0x148, braillekey{braillekey::character, 0xF2}},
        {BRLAPI_KEY_SYM_UNICODE | 0x161, braillekey{braillekey::character, 0x9A}},
        {BRLAPI_KEY_SYM_UNICODE | 0x221E, std::nullopt},
        {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_TOP, std::nullopt},
        {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_ROUTE | 5, std::nullopt},
    };
    for (const keycase& c : cases)
        EXPECT_EQ(zov::braillekeyof(c.code), c.key) << std::hex << c.code;
}

// What a display reports, in order, as "taken N" and "problem MESSAGE", waited for.
class reports {
  public:
    explicit reports(zov::brlapidisplay& display) {
        display.ontaken = [this](int cells) { add("taken " + std::to_string(cells)); };
        display.onproblem = [this](const std::string& message) { add("problem " + message); };
    }
    // Until a report after the first `after` starts with `start`; fails after 60 s.
    ::testing::AssertionResult waitfor(const std::string& start, size_t after = 0) {
        std::unique_lock lock(mutex_);
        if (changed_.wait_for(lock, std::chrono::seconds(60), [&] {
                for (size_t i = after; i < said_.size(); ++i)
                    if (said_[i].rfind(start, 0) == 0)
                        return true;
                return false;
            }))
            return ::testing::AssertionSuccess();
        std::string text;
        for (const std::string& line : said_)
            text += "\n  " + line;
        return ::testing::AssertionFailure() << "no \"" << start << "\" in 60 s; reported:" << text;
    }
    std::vector<std::string> said() {
        std::lock_guard lock(mutex_);
        return said_;
    }

  private:
    void add(const std::string& report) {
        std::lock_guard lock(mutex_);
        said_.push_back(report);
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> said_;
};

::testing::AssertionResult same(const std::vector<std::string>& said,
                                const std::vector<std::string>& expected) {
    if (said == expected)
        return ::testing::AssertionSuccess();
    std::string text;
    for (const std::string& line : said)
        text += "\n  " + line;
    return ::testing::AssertionFailure() << "reported:" << text;
}

// Destroys the display on a thread of its own and tells how long that took; a destructor that
// never returns fails the test after 60 s instead of holding it.
::testing::AssertionResult endsinbound(std::unique_ptr<zov::brlapidisplay> display) {
    auto ended = std::make_shared<std::promise<std::chrono::milliseconds>>();
    auto result = ended->get_future();
    std::thread([ended, display = std::move(display)]() mutable {
        const auto start = std::chrono::steady_clock::now();
        display.reset();
        ended->set_value(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start));
    }).detach();
    if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
        return ::testing::AssertionFailure() << "the display's destructor did not return";
    const auto took = result.get();
    // The destructor's own bound is 500 ms; a loaded machine may add scheduling delays.
    if (took > std::chrono::seconds(5))
        return ::testing::AssertionFailure() << "the destructor took " << took.count() << " ms";
    std::cout << "destructor: " << took.count() << " ms\n";
    return ::testing::AssertionSuccess();
}

TEST(brlapidisplay, noserverisreportedonceandthedisplaynevertaken) {
    const int number = zovtest::freebrlapinumber();
    auto display = std::make_unique<zov::brlapidisplay>(":" + std::to_string(number));
    reports got(*display);
    display->take();
    display->show("text", 0);
    ASSERT_TRUE(got.waitfor("problem no braille display: "));
    // The tries that follow, with their growing pauses, fail alike and add no report.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(same(got.said(), {got.said().front()}));
    EXPECT_TRUE(endsinbound(std::move(display)));
}

// A server that takes connections and never says a word: the program it belongs to hangs.
class mutelistener {
  public:
    explicit mutelistener(int number) : path_("/var/lib/BrlAPI/" + std::to_string(number)) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(fd_, 8) == 0;
    }
    ~mutelistener() {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    bool listening() const { return listening_; }

  private:
    std::string path_;
    int fd_ = -1;
    bool listening_ = false;
};

TEST(brlapidisplay, aserverthatneveranswersisreportedandholdsnothingup) {
    const int number = zovtest::freebrlapinumber();
    mutelistener server(number);
    ASSERT_TRUE(server.listening());
    auto display = std::make_unique<zov::brlapidisplay>(":" + std::to_string(number));
    reports got(*display);
    display->take();
    ASSERT_TRUE(got.waitfor("problem "));
    EXPECT_TRUE(same(got.said(), {"problem no braille display: the server does not answer"}));
    EXPECT_TRUE(endsinbound(std::move(display)));
}

TEST(brlapidisplay, aserverthatisgoneissoughtagainwithgrowingpauses) {
    // A server that closes every connection at once: each try fails, and is seen here.
    const int number = zovtest::freebrlapinumber();
    const std::string path = "/var/lib/BrlAPI/" + std::to_string(number);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    auto display = std::make_unique<zov::brlapidisplay>(":" + std::to_string(number));
    reports got(*display);
    display->take();
    std::vector<std::chrono::steady_clock::time_point> tries;
    while (tries.size() < 4) {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ASSERT_GE(connection, 0);
        tries.push_back(std::chrono::steady_clock::now());
        ::close(connection);
    }
    // Pauses of 250, 500 and 1000 ms at least between the four tries; a slow machine only
    // lengthens them.
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(tries[3] - tries[0]);
    std::cout << "four tries in " << took.count() << " ms\n";
    EXPECT_GE(took.count(), 1750);
    EXPECT_TRUE(endsinbound(std::move(display)));
    ::close(listener);
    ::unlink(path.c_str());
    EXPECT_EQ(got.said().size(), 1u) << same(got.said(), {}).message();
}

TEST(brlapidisplay, astoppedbrlttyisreportedandholdsnothingup) {
    if (system("command -v brltty >/dev/null") != 0)
        GTEST_SKIP() << "brltty is not installed";
    zovtest::privatebrltty server(zovtest::freebrlapinumber());
    ASSERT_TRUE(server.start());

    // Stopped while the display is ours: giving it back is not answered; the connection is cut
    // and reported, and the next try to connect is not answered either.
    auto display = std::make_unique<zov::brlapidisplay>(server.host());
    reports got(*display);
    display->take();
    ASSERT_TRUE(got.waitfor("taken 40"));
    server.pause();
    display->release();
    ASSERT_TRUE(got.waitfor("problem no braille display: "));
    EXPECT_TRUE(same(
        got.said(), {"taken 40", "problem the braille display was lost: the server does not answer",
                     "problem no braille display: the server does not answer"}));
    EXPECT_TRUE(endsinbound(std::move(display)));

    // Stopped while the display is ours and the display destroyed, as when the program ends: the
    // display is given back, which is not answered.
    server.resume();
    display = std::make_unique<zov::brlapidisplay>(server.host());
    reports again(*display);
    display->take();
    ASSERT_TRUE(again.waitfor("taken 40"));
    server.pause();
    display->show("text", 1);
    EXPECT_TRUE(endsinbound(std::move(display)));
}

TEST(brlapidisplay, arestartedbrlttyisfoundagainbyitself) {
    if (system("command -v brltty >/dev/null") != 0)
        GTEST_SKIP() << "brltty is not installed";
    zovtest::privatebrltty server(zovtest::freebrlapinumber());
    ASSERT_TRUE(server.start());
    auto display = std::make_unique<zov::brlapidisplay>(server.host());
    reports got(*display);
    display->take();
    ASSERT_TRUE(got.waitfor("taken 40"));
    server.kill();
    ASSERT_TRUE(got.waitfor("problem the braille display was lost: "));
    // Not found while it is gone, which is reported once.
    ASSERT_TRUE(got.waitfor("problem no braille display: "));
    const size_t beforerestart = got.said().size();
    ASSERT_TRUE(server.start());
    const auto restarted = std::chrono::steady_clock::now();
    // No take(): the display tries again by itself.
    ASSERT_TRUE(got.waitfor("taken 40", beforerestart));
    std::cout << "found again after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - restarted)
                     .count()
              << " ms\n";
    const auto said = got.said();
    EXPECT_EQ(said.front(), "taken 40");
    EXPECT_EQ(said.back(), "taken 40");
    for (size_t i = 1; i + 1 < said.size(); ++i)
        EXPECT_EQ(said[i].rfind("problem ", 0), 0u) << same(said, {}).message();
    EXPECT_TRUE(endsinbound(std::move(display)));
}

} // namespace
