// With "Use SAPI5 voice" ticked and no speech-dispatcher to reach: how long the terminal takes
// from a key to the game's reaction. The key goes through the main window's key handling (it
// silences speech) to getkey(), and the game answers with a text said with speaktext, as at its
// prompts; the figure is the time from posting the key to the main loop until that speaktext has
// returned, when the game waits for the next key. The keys come 250 ms apart, as typed.
// Beside it, in the same run, the anchor: one attempt to connect to speech-dispatcher, which is
// what every text and key paid while the service was dialled at each of them.
//
// The service is unreachable as on a machine whose speech-dispatcher may not be started: a
// private home whose speech-dispatcher settings disable autospawn, so libspeechd tries to start
// it and gives up. Nothing is left running. Prints figures; passes or fails nothing.
#include "input/keystate.h"
#include "input/mainkeys.h"
#include "row.h"
#include "runtime/host.h"
#include "runtime/services.h"
#include "speech/speaking.h"
#include "speech/speechd/speechdvoice.h"
#include "support/speechloop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

constexpr int rounds = 20;
constexpr auto keyspacing = std::chrono::milliseconds(250);

double ms(steady::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> values) {
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A home where speech-dispatcher cannot be started: its settings disable autospawn.
fs::path privatehome() {
    char pattern[] = "/tmp/zovnodaemon-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return {};
    const fs::path home = pattern;
    fs::create_directories(home / ".config" / "speech-dispatcher");
    fs::create_directories(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream(home / ".config" / "speech-dispatcher" / "speechd.conf") << "DisableAutoSpawn\n";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    unsetenv("SPEECHD_ADDRESS");
    unsetenv("DISPLAY");
    return home;
}

} // namespace

int main() {
    const fs::path home = privatehome();
    if (home.empty()) {
        std::fprintf(stderr, "bench_sapi5nodaemon: no private home\n");
        return 1;
    }

    // The anchor: single connection attempts.
    std::vector<double> attempts;
    for (int i = 0; i < rounds; ++i) {
        const auto begin = steady::now();
        try {
            zov::makespeechdvoice();
            std::fprintf(stderr, "bench_sapi5nodaemon: a speech-dispatcher answered\n");
            fs::remove_all(home);
            return 1;
        } catch (const zov::error&) {
        }
        attempts.push_back(ms(steady::now() - begin));
    }

    zovtest::blockingloop loop;
    zov::setsapi5factory([] { return zov::makespeechdvoice(); });
    int problems = 0;
    zov::setspeechproblem([&problems](const std::string&) { ++problems; });
    zov::usesapi5 = zov::speechready = true;
    zov::voiceallowed = true;

    std::atomic<long long> postedns{0};
    std::atomic<bool> answered{true};
    std::thread typist([&] {
        for (int i = 0; i < rounds; ++i) {
            while (!answered)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(keyspacing);
            answered = false;
            const int key = '1' + i % 7;
            postedns = steady::now().time_since_epoch().count();
            loop.post([key] {
                zov::setkeydown(key, true);
                zov::FormKeyDown(key, 0);
                zov::FormKeyPress(static_cast<char>(key));
                zov::setkeydown(key, false);
                zov::FormKeyUp(key, 0);
            });
        }
    });
    std::vector<double> reactions;
    for (int i = 0; i < rounds; ++i) {
        while (zov::getkey().empty()) {
        }
        zov::speaktext("Zvolil si stupe\xF2 n\xE1ro\xE8nosti.");
        const auto posted = steady::time_point(steady::duration(postedns.load()));
        reactions.push_back(ms(steady::now() - posted));
        answered = true;
    }
    typist.join();
    zov::releasespeech();
    zov::setsapi5factory({});
    zov::setspeechproblem({});
    fs::remove_all(home);

    std::printf("SAPI5 voice ticked, speech-dispatcher unreachable (autospawn disabled), %d keys "
                "%lld ms apart\n",
                rounds, static_cast<long long>(keyspacing.count()));
    std::printf("  key to the game's reaction        median %8.2f ms   max %8.2f ms\n",
                median(reactions), *std::max_element(reactions.begin(), reactions.end()));
    std::printf("  anchor: one connection attempt    median %8.2f ms   max %8.2f ms\n",
                median(attempts), *std::max_element(attempts.begin(), attempts.end()));
    std::printf("  speech problems reported to the user: %d\n", problems);
    zovbench::printatmost("SAPI5 without daemon: key to game reaction ms, median of " +
                              std::to_string(rounds),
                          median(reactions), median(attempts), 2, 20);
    return 0;
}
