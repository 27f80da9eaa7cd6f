// Start-up of the terminal beside two anchors: a bare Qt Widgets window with one text control, and
// the same window after opening what the terminal's creation steps open (the OpenAL Soft context,
// eSpeak NG with its data, the sound bank through libzip and libsndfile; bench_barewindow
// --engines). Figures: the time from starting the process until its window is first painted, and
// the peak memory of the process. The three are started the same way, in turn, several times;
// medians are printed. The target is set against the second anchor; the comparison with the bare
// window is kept for information.
//
// A second pair of starts measures what speech-dispatcher costs a user who does not use it: the
// terminal started where no daemon runs (a scratch home and runtime folder, where libspeechd could
// start one) beside the terminal started with a private daemon already answering. Settings > Use
// SAPI5 voice is off in both; the target is that the first is within 1.2 times the second. A daemon
// that the first start left behind is ended by its process id and counted.
#include "row.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct startup {
    double milliseconds;
    double peakkib;
};

long long monotonicns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

bool startonce(const std::string& program, const std::string& folder, const char* extra,
               startup& result, const std::vector<std::string>& environment = {}) {
    int output[2];
    if (pipe(output) != 0)
        return false;
    const long long started = monotonicns();
    const pid_t child = fork();
    if (child == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(126);
        for (const std::string& variable : environment) {
            const auto equals = variable.find('=');
            if (equals == std::string::npos)
                unsetenv(variable.c_str());
            else
                setenv(variable.substr(0, equals).c_str(), variable.c_str() + equals + 1, 1);
        }
        execl(program.c_str(), program.c_str(), "--startup-time", extra,
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(output[1]);
    std::string text;
    char buffer[256];
    ssize_t count;
    while ((count = read(output[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(count));
    close(output[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    long long shown = 0;
    const auto at = text.find("shown ");
    if (at == std::string::npos || std::sscanf(text.c_str() + at, "shown %lld", &shown) != 1)
        return false;
    result.milliseconds = static_cast<double>(shown - started) / 1e6;
    result.peakkib = static_cast<double>(usage.ru_maxrss);
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct series {
    std::vector<double> times, peaks;
    void add(const startup& one) {
        times.push_back(one.milliseconds);
        peaks.push_back(one.peakkib);
    }
};

namespace fs = std::filesystem;

// A scratch home whose runtime folder is where libspeechd looks for (and would start) the user's
// daemon.
struct scratchhome {
    fs::path folder;
    scratchhome() {
        char pattern[] = "/tmp/zovstartup-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            folder = pattern;
        fs::create_directories(folder / "runtime");
        fs::permissions(folder / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    }
    ~scratchhome() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::vector<std::string> environment(const std::string& speechdaddress) const {
        std::vector<std::string> variables = {"HOME=" + folder.string(),
                                              "XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
                                              "XDG_CONFIG_HOME=" + (folder / "config").string(),
                                              "XDG_DATA_HOME=" + (folder / "data").string()};
        variables.push_back(speechdaddress.empty() ? "SPEECHD_ADDRESS"
                                                   : "SPEECHD_ADDRESS=" + speechdaddress);
        return variables;
    }
    // Ends a daemon that a start left in the runtime folder; true when there was one.
    bool endspawned() const {
        std::ifstream pidfile(folder / "runtime" / "speech-dispatcher" / "pid" /
                              "speech-dispatcher.pid");
        pid_t spawned = 0;
        if (!(pidfile >> spawned) || spawned <= 0)
            return false;
        kill(spawned, SIGTERM);
        std::error_code ignored;
        fs::remove_all(folder / "runtime" / "speech-dispatcher", ignored);
        return true;
    }
};

// A private speech-dispatcher answering on a socket of its own, ended by its process id.
struct privatedaemon {
    fs::path folder;
    pid_t pid = -1;
    std::string address;
    explicit privatedaemon(const fs::path& base) : folder(base / "speechd") {
        fs::create_directories(folder / "conf" / "modules");
        std::error_code failed;
        fs::copy_file("/etc/speech-dispatcher/modules/espeak-ng.conf",
                      folder / "conf" / "modules" / "espeak-ng.conf", failed);
        std::ofstream(folder / "conf" / "speechd.conf")
            << "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
               "DefaultModule espeak-ng\n";
        const fs::path socket = folder / "sock";
        address = "unix_socket:" + socket.string();
        pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execlp("speech-dispatcher", "speech-dispatcher", "-s", "-t", "0", "-c", "unix_socket",
                   "-S", socket.c_str(), "-C", (folder / "conf").c_str(), "-L",
                   (folder / "log").c_str(), "-P", (folder / "pid").c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        // Ready when its socket exists; a daemon that ends first never will be.
        for (int i = 0; i < 1000 && pid > 0; ++i) {
            if (fs::exists(socket))
                return;
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    bool ready() const { return pid > 0 && fs::exists(folder / "sock"); }
    ~privatedaemon() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Starts without a speech daemon beside starts with one; prints the row.
bool speechdaemonrows(const std::string& interpret, const std::string& runfolder, int runs) {
    const scratchhome home;
    const privatedaemon daemon(home.folder);
    if (!daemon.ready()) {
        std::fprintf(stderr, "the private speech-dispatcher did not start\n");
        return false;
    }
    series without, with;
    int spawned = 0;
    for (int i = 0; i < runs; ++i) {
        startup one{}, two{};
        if (!startonce(interpret, runfolder, nullptr, one, home.environment({})) ||
            !startonce(interpret, runfolder, nullptr, two, home.environment(daemon.address)))
            return false;
        spawned += home.endspawned() ? 1 : 0;
        without.add(one);
        with.add(two);
    }
    const double t = median(without.times), anchor = median(with.times);
    std::printf("%-28s %10.1f %12s %14.1f %10.2f %10s  (daemons started: %d)\n",
                "no daemon / with one, ms", t, "", anchor, t / anchor, "<= 1.2", spawned);
    char target[64];
    std::snprintf(target, sizeof target, "<= 1.2 x anchor = %.1f", 1.2 * anchor);
    zovbench::printrow("start-up ms with no speech daemon vs with one, median of " +
                           std::to_string(runs),
                       t, anchor, 1, target, t <= 1.2 * anchor && spawned == 0);
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s INTERPRET RUNFOLDER BAREWINDOW [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 10;
    const std::string interpret = argv[1], runfolder = argv[2], bare = argv[3];
    series ours, barewindow, withengines;
    for (int i = 0; i < runs; ++i) {
        startup one{}, two{}, three{};
        // The anchor with engines runs in the terminal's folder, where its sound bank is.
        if (!startonce(interpret, runfolder, nullptr, one) || !startonce(bare, "", nullptr, two) ||
            !startonce(bare, runfolder, "--engines", three)) {
            std::fprintf(stderr, "a program did not report its window\n");
            return 1;
        }
        ours.add(one);
        barewindow.add(two);
        withengines.add(three);
    }
    const double t = median(ours.times), bt = median(barewindow.times),
                 et = median(withengines.times);
    const double m = median(ours.peaks), bm = median(barewindow.peaks),
                 em = median(withengines.peaks);
    std::printf("%-28s %10s %12s %14s %10s %10s\n", "start-up (median of runs)", "interpret",
                "bare window", "with engines", "ratio", "target");
    std::printf("%-28s %10.1f %12.1f %14.1f %10.2f %10s\n", "time to first paint, ms", t, bt, et,
                t / et, "<= 1.2");
    std::printf("%-28s %10.0f %12.0f %14.0f %10.2f %10s\n", "peak memory, KiB", m, bm, em, m / em,
                "<= 1.2");
    const std::string ofruns = ", median of " + std::to_string(runs);
    char target[64];
    std::snprintf(target, sizeof target, "<= 1.2 x anchor = %.1f", 1.2 * et);
    zovbench::printrow("start-up ms to first paint vs window with engines" + ofruns, t, et, 1,
                       target, t <= 1.2 * et);
    std::snprintf(target, sizeof target, "<= 1.2 x anchor = %.0f", 1.2 * em);
    zovbench::printrow("start-up peak memory KiB vs window with engines" + ofruns, m, em, 0, target,
                       m <= 1.2 * em);
    zovbench::printinformation("start-up ms to first paint vs bare window" + ofruns, t, bt, 1);
    zovbench::printinformation("start-up peak memory KiB vs bare window" + ofruns, m, bm, 0);
    if (!speechdaemonrows(interpret, runfolder, runs)) {
        std::fprintf(stderr, "the starts with and without a speech daemon did not finish\n");
        return 1;
    }
    return 0;
}
