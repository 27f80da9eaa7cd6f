#include "speech/speaking.h"
#include "speech/speechd/speechdvoice.h"

#include "runtime/host.h"
#include "support/speechloop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using clocktype = std::chrono::steady_clock;

bool onpath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t at = 0; at <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', at), dirs.size());
        if (access((dirs.substr(at, end - at) + "/" + program).c_str(), X_OK) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

// Starts a program with extra environment, its output thrown away; returns its process id.
pid_t spawn(std::vector<std::string> args, std::vector<std::string> env) {
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    for (auto& e : env)
        putenv(e.data());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

void stop(pid_t& pid, int signal = SIGTERM) {
    if (pid <= 0)
        return;
    kill(pid, signal);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

bool waitforfile(const fs::path& path) {
    const auto end = clocktype::now() + std::chrono::seconds(10);
    while (clocktype::now() < end) {
        if (fs::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A private PulseAudio with a null sink, which plays in real time, and a private
// speech-dispatcher speaking through it, both stopped by process id after each test.
struct speechdfixture : ::testing::Test {
    zovtest::blockingloop loop;
    fs::path dir;
    pid_t pulse = -1;
    pid_t daemon = -1;
    std::string address;

    void SetUp() override {
        if (!onpath("speech-dispatcher") || !onpath("pulseaudio") ||
            !fs::exists("/usr/lib/speech-dispatcher-modules/sd_espeak-ng"))
            GTEST_SKIP() << "speech-dispatcher, its eSpeak NG module or pulseaudio is missing";
        char pattern[] = "/tmp/zovspeechd-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directories(dir / "conf" / "modules");
        fs::create_directories(dir / "home");
        fs::create_directories(dir / "log");
        fs::copy_file("/etc/speech-dispatcher/modules/espeak-ng.conf",
                      dir / "conf" / "modules" / "espeak-ng.conf");
        std::ofstream(dir / "conf" / "speechd.conf")
            << "AudioOutputMethod \"pulse\"\n"
               "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
               "DefaultModule espeak-ng\n"
               "DefaultLanguage \"sk\"\n";
        pulse = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "-L",
                       "module-native-protocol-unix socket=" + (dir / "native").string() +
                           " auth-anonymous=1",
                       "-L", "module-null-sink"},
                      environment());
        ASSERT_TRUE(waitforfile(dir / "native"));
        startdaemon();
        address = "unix_socket:" + (dir / "sock").string();
    }
    std::vector<std::string> environment() const {
        return {"HOME=" + (dir / "home").string(), "XDG_RUNTIME_DIR=" + (dir / "home").string(),
                "PULSE_SERVER=unix:" + (dir / "native").string()};
    }
    // The daemon at the one address; a socket file left by a killed one is removed first.
    void startdaemon() {
        fs::remove(dir / "sock");
        daemon = spawn({"speech-dispatcher", "-s", "-t", "0", "-c", "unix_socket", "-S",
                        (dir / "sock").string(), "-C", (dir / "conf").string(), "-L",
                        (dir / "log").string(), "-P", (dir / "pid").string()},
                       environment());
        ASSERT_TRUE(waitforfile(dir / "sock"));
    }
    void TearDown() override {
        zov::releasespeech();
        zov::setsapi5factory({});
        zov::setspeechproblem({});
        zov::clearspeechproblems();
        zov::usesapi5 = false;
        stop(daemon);
        stop(pulse);
        if (!dir.empty())
            fs::remove_all(dir);
    }

    // Counts the voice's events as they arrive on the main thread.
    struct counts {
        int starts = 0, ends = 0;
        bool offmainthread = false;
    };
    std::unique_ptr<zov::spvoice> makevoice(counts& c) {
        auto voice = zov::makespeechdvoice(address, false);
        const auto main = std::this_thread::get_id();
        voice->onstartstream = [&c, main] {
            ++c.starts;
            c.offmainthread = c.offmainthread || std::this_thread::get_id() != main;
        };
        voice->onendstream = [&c, main] {
            ++c.ends;
            c.offmainthread = c.offmainthread || std::this_thread::get_id() != main;
        };
        return voice;
    }
};

const zov::ansistring longtext =
    "Toto je dlh\xFD text, ktor\xFD by trval mnoho sek\xFAnd, keby ho nikto neprerusil. "
    "Toto je dlh\xFD text, ktor\xFD by trval mnoho sek\xFAnd, keby ho nikto neprerusil. "
    "Toto je dlh\xFD text, ktor\xFD by trval mnoho sek\xFAnd, keby ho nikto neprerusil.";

TEST_F(speechdfixture, aTextStartsAndEndsItsStreamOnTheMainThread) {
    counts c;
    auto voice = makevoice(c);
    const auto begin = clocktype::now();
    voice->Speak("Dobr\xFD de\xF2.", zov::svsflagsasync);
    ASSERT_TRUE(loop.rununtil([&] { return c.ends == 1; }));
    EXPECT_EQ(c.starts, 1);
    EXPECT_FALSE(c.offmainthread);
    // The null sink plays in real time, so the end is the end of the sound.
    EXPECT_GT(clocktype::now() - begin, std::chrono::milliseconds(300));
}

TEST_F(speechdfixture, purgeEndsTheStreamOfThisProgramOnly) {
    counts mine, other;
    auto voice = makevoice(mine);
    auto othervoice = makevoice(other);
    voice->Speak(longtext, zov::svsflagsasync);
    ASSERT_TRUE(loop.rununtil([&] { return mine.starts == 1; }));
    // Another program's text arrives while ours is spoken.
    othervoice->Speak("Druh\xFD program hovor\xED tie\x9E.", zov::svsflagsasync);
    loop.rununtil([] { return false; }, 200);
    // How soon the purge silences us is measured by the speech benchmark; here it must end our
    // stream, well before the long text would have ended by itself.
    voice->Speak({}, zov::svsfpurgebeforespeak);
    ASSERT_TRUE(loop.rununtil([&] { return mine.ends == 1; }, 5000));
    // The other program's text is still spoken, to its end.
    EXPECT_TRUE(loop.rununtil([&] { return other.ends == 1; }))
        << "other: " << other.starts << " starts, " << other.ends << " ends";
    EXPECT_EQ(other.starts, 1);
}

TEST_F(speechdfixture, ssmlIsAccepted) {
    counts c;
    auto voice = makevoice(c);
    voice->Speak("<speak>ahoj <break time=\"100ms\"/> svet</speak>",
                 zov::svsflagsasync | zov::svsfisxml);
    ASSERT_TRUE(loop.rununtil([&] { return c.ends == 1; }));
    EXPECT_EQ(c.starts, 1);
    // Plain text again after markup.
    voice->Speak("a <b> c", zov::svsflagsasync);
    EXPECT_TRUE(loop.rununtil([&] { return c.ends == 2; }));
}

TEST_F(speechdfixture, killingTheDaemonMidUtteranceEndsTheWait) {
    std::vector<std::string> problems;
    zov::setspeechproblem([&](const std::string& m) { problems.push_back(m); });
    const std::string where = address;
    zov::setsapi5factory([where] { return zov::makespeechdvoice(where, false); });
    zov::connectsapi5();
    zov::usesapi5 = true;
    const pid_t victim = daemon;
    std::thread killer([victim] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        kill(victim, SIGKILL);
    });
    const auto begin = clocktype::now();
    zov::speaktext(longtext);
    killer.join();
    waitpid(daemon, nullptr, 0);
    daemon = -1;
    EXPECT_LT(clocktype::now() - begin, std::chrono::seconds(3));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("lost"), std::string::npos) << problems[0];

    // With no daemon the run goes on: nothing is raised and the user was told.
    const auto again = clocktype::now();
    EXPECT_NO_THROW(zov::speaktext("e\x9Ate"));
    EXPECT_LT(clocktype::now() - again, std::chrono::seconds(1));
    EXPECT_EQ(problems.size(), 2u);
}

TEST_F(speechdfixture, aFailedReconnectIsRepeatedOnlyAfterItsPause) {
    counts c;
    constexpr int pausems = 4000;
    auto voice = zov::makespeechdvoice(address, false, pausems);
    voice->onstartstream = [&c] { ++c.starts; };
    voice->onendstream = [&c] { ++c.ends; };
    voice->Speak(longtext, zov::svsflagsasync);
    ASSERT_TRUE(loop.rununtil([&] { return c.starts == 1; }));
    stop(daemon, SIGKILL);
    ASSERT_TRUE(loop.rununtil([&] { return c.ends == 1; }));

    // The first Speak after the loss tries, and fails: no daemon runs.
    const auto failed = clocktype::now();
    std::string first;
    try {
        voice->Speak("a", zov::svsflagsasync);
        FAIL() << "spoke with no daemon";
    } catch (const zov::error& e) {
        first = e.what();
    }
    // A daemon is back and answers, but within the pause Speak does not try: the same error.
    startdaemon();
    const auto answered = clocktype::now() + std::chrono::seconds(5);
    for (;;) {
        try {
            zov::makespeechdvoice(address, false);
            break;
        } catch (const zov::error&) {
            ASSERT_LT(clocktype::now(), answered) << "the new daemon does not answer";
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ASSERT_LT(clocktype::now() - failed, std::chrono::milliseconds(pausems));
    try {
        voice->Speak("b", zov::svsflagsasync);
        FAIL() << "tried again within the pause";
    } catch (const zov::error& e) {
        EXPECT_EQ(e.what(), first);
    }
    // After the pause the next Speak reaches the new daemon and is spoken.
    std::this_thread::sleep_until(failed + std::chrono::milliseconds(pausems + 100));
    EXPECT_NO_THROW(voice->Speak("Znova.", zov::svsflagsasync));
    EXPECT_TRUE(loop.rununtil([&] { return c.ends == 2; }));
    EXPECT_EQ(c.starts, 2);
}

TEST(speechd, noDaemonIsTheMissingCase) {
    try {
        zov::makespeechdvoice("unix_socket:/nonexistent/zov-speechd.sock", false);
        FAIL() << "connected to nothing";
    } catch (const zov::error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Speech API 5 missing", 0), 0u) << e.what();
    }
}

} // namespace
