#include "runtime/cp1250.h"
#include "settings/texts.h"
#include "speech/speaking.h"
#include "speech/speechd/speechdvoice.h"

#include "runtime/host.h"
#include "support/speechloop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// Starts a program with the environment changed by `env` ("NAME=value" sets, "NAME" removes),
// its output (stdout and stderr) going to `log`; returns its process id. Everything the child
// needs is made before the fork: between fork and exec the child of a program with threads may
// make no call that allocates or locks.
pid_t spawn(std::vector<std::string> args, const std::vector<std::string>& env,
            const fs::path& log) {
    const auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (std::none_of(env.begin(), env.end(),
                         [&](const std::string& change) { return name(change) == name(entry); }))
            environment.push_back(entry);
    }
    for (const std::string& change : env)
        if (change.find('=') != std::string::npos)
            environment.push_back(change);
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string logpath = log.string();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(logpath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
}

// Stops a service by its process id; one that does not end within 5 s of `signal` (a
// speech-dispatcher whose module hangs without a sound output) is killed.
void stop(pid_t& pid, int signal = SIGTERM) {
    if (pid <= 0)
        return;
    kill(pid, signal);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid = -1;
}

// The socket accepts a connection: the service behind it is ready.
bool accepts(const fs::path& socketpath) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketpath.string();
    if (path.size() >= sizeof address.sun_path) {
        close(fd);
        return false;
    }
    std::copy(path.begin(), path.end(), address.sun_path);
    const bool ready =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ready;
}

std::string contents(const fs::path& file) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.empty() ? "(nothing)\n" : text;
}

// How long a service may take to answer. A busy machine (two sanitizer builds' tests side by
// side) slows a start down a lot; a start that fails is found out at once, not at this limit.
constexpr auto servicestartlimit = std::chrono::seconds(30);

// Waits until the service `pid` accepts connections at `socketpath`. Returns an empty string
// then, or what went wrong with the service's own output from `log`; a service that ended is
// reaped and its `pid` set to -1.
std::string waitforservice(const std::string& name, pid_t& pid, const fs::path& socketpath,
                           const fs::path& log) {
    const auto begin = clocktype::now();
    while (clocktype::now() - begin < servicestartlimit) {
        if (accepts(socketpath))
            return {};
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            const std::string how = WIFEXITED(status)
                                        ? "with exit status " + std::to_string(WEXITSTATUS(status))
                                        : "by signal " + std::to_string(WTERMSIG(status));
            return name + " ended at its start, " + how + "; its output:\n" + contents(log);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return name + " did not answer at " + socketpath.string() + " within " +
           std::to_string(servicestartlimit.count()) + " s; its output:\n" + contents(log);
}

// A private PulseAudio with a null sink, which plays in real time, and a private
// speech-dispatcher speaking through it, both stopped by process id after each test.
//
// Both get folders of their own and nothing of the session they were started from: a runtime
// folder that is private (PulseAudio refuses a shared one and keeps its pid file there), no X
// display and no D-Bus, whose session bus would be autolaunched through the display and whose
// system bus carries PulseAudio's realtime request, either of which can hold its start for many
// seconds.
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
        fs::create_directories(dir / "home" / ".config");
        fs::create_directories(dir / "log");
        fs::create_directory(dir / "runtime");
        fs::permissions(dir / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        fs::copy_file("/etc/speech-dispatcher/modules/espeak-ng.conf",
                      dir / "conf" / "modules" / "espeak-ng.conf");
        std::ofstream(dir / "conf" / "speechd.conf")
            << "AudioOutputMethod \"pulse\"\n"
               "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
               "DefaultModule espeak-ng\n"
               "DefaultLanguage \"sk\"\n";
        startpulse();
        if (HasFatalFailure())
            return;
        startdaemon();
        address = "unix_socket:" + (dir / "sock").string();
    }
    std::vector<std::string> environment() const {
        const std::string nobus = "unix:path=" + (dir / "nobus").string();
        return {"HOME=" + (dir / "home").string(),
                "XDG_RUNTIME_DIR=" + (dir / "runtime").string(),
                "XDG_CONFIG_HOME=" + (dir / "home" / ".config").string(),
                "XDG_CACHE_HOME=" + (dir / "home" / ".cache").string(),
                "PULSE_SERVER=unix:" + (dir / "native").string(),
                "PULSE_RUNTIME_PATH=" + (dir / "runtime" / "pulse").string(),
                "PULSE_STATE_PATH=" + (dir / "home" / ".config" / "pulse").string(),
                "DBUS_SESSION_BUS_ADDRESS=" + nobus,
                "DBUS_SYSTEM_BUS_ADDRESS=" + nobus,
                "DISPLAY",
                "WAYLAND_DISPLAY"};
    }
    // A start that ends at once (a crash of a first start, say) is tried once more.
    void startpulse() {
        std::string failure;
        for (int attempt = 0; attempt < 2; ++attempt) {
            pulse = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                           "--use-pid-file=no", "-v", "-L",
                           "module-native-protocol-unix socket=" + (dir / "native").string() +
                               " auth-anonymous=1",
                           "-L", "module-null-sink"},
                          environment(), dir / "pulse.log");
            failure = waitforservice("PulseAudio", pulse, dir / "native", dir / "pulse.log");
            if (failure.empty() || pulse > 0)
                break;
        }
        ASSERT_TRUE(failure.empty()) << failure;
    }
    // The daemon at the one address; a socket file left by a killed one is removed first.
    void startdaemon() {
        fs::remove(dir / "sock");
        daemon = spawn({"speech-dispatcher", "-s", "-t", "0", "-c", "unix_socket", "-S",
                        (dir / "sock").string(), "-C", (dir / "conf").string(), "-L",
                        (dir / "log").string(), "-P", (dir / "pid").string()},
                       environment(), dir / "speechd.log");
        const std::string failure =
            waitforservice("speech-dispatcher", daemon, dir / "sock", dir / "speechd.log");
        ASSERT_TRUE(failure.empty()) << failure << "its log:\n"
                                     << contents(dir / "log" / "speech-dispatcher.log");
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

    // Counts the voice's events as they arrive on the main thread, and notes when each came.
    struct counts {
        int starts = 0, ends = 0;
        bool offmainthread = false;
        std::string order;                        // "s" for a start, "e" for an end
        std::vector<clocktype::time_point> times; // of each
        void note(char what) {
            (what == 's' ? starts : ends) += 1;
            order += what;
            times.push_back(clocktype::now());
            offmainthread = offmainthread || std::this_thread::get_id() != mainthread;
        }
        std::thread::id mainthread = std::this_thread::get_id();
    };
    std::unique_ptr<zov::spvoice> makevoice(counts& c) {
        auto voice = zov::makespeechdvoice(address, false);
        voice->onstartstream = [&c] { c.note('s'); };
        voice->onendstream = [&c] { c.note('e'); };
        return voice;
    }
};

// A voice for the speaking routines that notes the events of the real one it wraps.
class notedvoice final : public zov::spvoice {
  public:
    notedvoice(std::unique_ptr<zov::spvoice> inner, speechdfixture::counts& c)
        : inner_(std::move(inner)) {
        inner_->onstartstream = [this, &c] {
            c.note('s');
            if (onstartstream)
                onstartstream();
        };
        inner_->onendstream = [this, &c] {
            c.note('e');
            if (onendstream)
                onendstream();
        };
        inner_->onfailure = [this](const std::string& m) {
            if (onfailure)
                onfailure(m);
        };
    }
    void Speak(const zov::ansistring& text, unsigned flags) override { inner_->Speak(text, flags); }

  private:
    std::unique_ptr<zov::spvoice> inner_;
};

std::chrono::milliseconds between(clocktype::time_point from, clocktype::time_point to) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from);
}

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

TEST_F(speechdfixture, purgeCancelsTheSpeechOfThisProgramOnly) {
    counts mine, other;
    auto voice = makevoice(mine);
    auto othervoice = makevoice(other); // another program: a client of its own
    voice->Speak(longtext, zov::svsflagsasync);
    ASSERT_TRUE(loop.rununtil([&] { return mine.starts == 1; }));
    // Another program's text, said while ours is spoken, waits behind it.
    othervoice->Speak("Druh\xFD program hovor\xED tie\x9E.", zov::svsflagsasync);
    loop.rununtil([] { return false; }, 500);
    EXPECT_EQ(mine.ends, 0) << "our text was cut by the other program's";
    EXPECT_EQ(other.starts, 0);
    // The purge ends our stream at once, and the daemon silences it: the other program's text
    // begins right after, long before our text would have ended, and is spoken to its end.
    const auto purged = clocktype::now();
    voice->Speak({}, zov::svsfpurgebeforespeak);
    ASSERT_TRUE(loop.rununtil([&] { return mine.ends == 1; }, 1000));
    ASSERT_TRUE(loop.rununtil([&] { return other.starts == 1; }, 5000));
    EXPECT_LT(between(purged, other.times[0]), std::chrono::seconds(3));
    EXPECT_TRUE(loop.rununtil([&] { return other.ends == 1; }));
    EXPECT_EQ(mine.order, "se");
}

// What speaknowait and then speaktext say: the first text to its end, then the second, each
// with its start and its end, and the wait ends with the second. Another program's text is not
// cut by ours either.
TEST_F(speechdfixture, textsSaidOneAfterAnotherQueueBehindEachOther) {
    counts routines, other;
    const std::string where = address;
    zov::setsapi5factory([&routines, where] {
        return std::make_unique<notedvoice>(zov::makespeechdvoice(where, false), routines);
    });
    zov::connectsapi5();
    zov::usesapi5 = true;
    zov::speaknowait("Prv\xFD text je tento.");
    zov::speaktext("A druh\xFD text je tento.");
    EXPECT_EQ(routines.order, "sese") << "the wait ended with the second text's end";
    ASSERT_EQ(routines.times.size(), 4u);
    // Neither was cut: a text of a second and more.
    EXPECT_GT(between(routines.times[0], routines.times[1]), std::chrono::milliseconds(800));
    EXPECT_GT(between(routines.times[2], routines.times[3]), std::chrono::milliseconds(800));

    auto othervoice = makevoice(other);
    othervoice->Speak("In\xFD program hovor\xED tie\x9E.", zov::svsflagsasync);
    ASSERT_TRUE(loop.rununtil([&] { return other.starts == 1; }));
    const auto said = clocktype::now();
    zov::speaktext("Posledn\xFD text.");
    EXPECT_EQ(other.order, "se");
    EXPECT_GT(between(said, other.times[1]), std::chrono::milliseconds(600))
        << "the other program's text ended when ours came";
    EXPECT_EQ(routines.order, "sesese");
    // The two programs' notes come on two connections, so the end of theirs may be noted a
    // little after the start of ours; a start while theirs still sounded would be far earlier.
    EXPECT_GE(routines.times[4] + std::chrono::milliseconds(100), other.times[1])
        << "ours began after theirs ended";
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
    const std::vector<std::string> unreachable{
        zov::ansitoutf8(zov::text(zov::speechproblemtext(zov::speechproblem::serviceunreachable)))};
    EXPECT_EQ(problems, unreachable);

    // With no daemon the run goes on: nothing is raised, and the failed reconnect is the same
    // problem the user was told of.
    const auto again = clocktype::now();
    EXPECT_NO_THROW(zov::speaktext("e\x9Ate"));
    EXPECT_LT(clocktype::now() - again, std::chrono::seconds(1));
    EXPECT_EQ(problems, unreachable);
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
