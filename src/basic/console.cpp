#include "basic/console.h"

#include "basic/basic.h"
#include "basic/consoleinput.h"
#include "basic/directmode.h"
#include "runtime/cp1250.h"
#include "runtime/host.h"
#include "runtime/memory.h"
#include "runtime/print.h"
#include "runtime/screen.h"
#include "runtime/regularfile.h"
#include "runtime/services.h"
#include "settings/filemessages.h"
#include "settings/texts.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace zov::basic {
namespace {

using steadyclock = std::chrono::steady_clock;

// The write end of the console loop's wake pipe, for the signal handler, and whether something was
// written into it since it was last drained (so that a delivery drains it only then).
volatile sig_atomic_t wakedescriptor = -1;
std::atomic<bool> wakeuppending{false};

void onbreak(int) {
    if (breakrequested) {
        // A second Ctrl+C while the first is still being answered ends the process at once.
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
        return;
    }
    breakrequested = true;
    wakeuppending = true;
    const int saved = errno;
    const char wakeup = 'b';
    [[maybe_unused]] const ssize_t written = ::write(wakedescriptor, &wakeup, 1);
    errno = saved;
}

// The console's message loop: keys from standard input, the timer on the steady clock, calls
// posted from other threads (the engines' notifications) and Ctrl+C, each of which ends a wait as
// soon as it comes. Every wait blocks in poll on standard input and a wake pipe, never spins.
class consoleloop final : public eventloop {
  public:
    explicit consoleloop(consoleinput& input) : input_(input) {
        if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
            throw error("Cannot make the console's message pipe.");
        wakedescriptor = wake_[1];
    }
    ~consoleloop() override {
        wakedescriptor = -1;
        ::close(wake_[0]);
        ::close(wake_[1]);
    }
    consoleloop(const consoleloop&) = delete;
    consoleloop& operator=(const consoleloop&) = delete;

    void delivermessages() override {
        runposted();
        if (breakrequested) {
            // Ctrl+C ends every wait of the runtime at once, as a key ends a sounding tone; the
            // run then stops at its next statement.
            soundplaying = false;
            timerrunning_ = false;
        }
        if (timerrunning_ && steadyclock::now() >= timerdue_) {
            timerrunning_ = false;
            const auto handler = std::move(handler_);
            handler_ = nullptr;
            if (handler)
                handler();
        }
    }

    void waitmessages(int timeoutms) override {
        auto until = timeoutms < 0 ? steadyclock::time_point::max()
                                   : steadyclock::now() + std::chrono::milliseconds(timeoutms);
        if (timerrunning_)
            until = std::min(until, timerdue_);
        // A key already there, or Ctrl+C, is a message at once.
        const bool takekeys = keybuffer.empty() && holds_ == 0;
        const bool keywaiting = takekeys && input_.haskey();
        if (!keywaiting && !breakrequested && !haveposted()) {
            // Standard input is watched only while a key could be taken from it. With nothing to
            // watch and no time limit, the wait still ends on a posted call or Ctrl+C.
            const bool watchinput = takekeys && input_.wantsbytes();
            pollfd descriptors[2] = {{wake_[0], POLLIN, 0}, {input_.descriptor(), POLLIN, 0}};
            if (pollinterrupted(descriptors, watchinput ? 2 : 1, until)) {
                if (watchinput && descriptors[1].revents != 0)
                    input_.readsome();
                drainwakeups(descriptors[0].revents != 0);
            }
        }
        delivermessages();
        // Keys are taken only by a wait, never by the deliveries between statements, so that a
        // line typed ahead for INPUT stays whole.
        if (takekeys) {
            keybuffer = input_.key();
            if (!keybuffer.empty()) {
                // A key ends a sounding tone and a SLEEP, as a key-down does in the window.
                soundplaying = false;
                timerrunning_ = false;
            }
        }
    }

    void pausems(int durationms, const std::function<bool()>& done) override {
        // Delivers everything but keys, which stay in standard input for the waits that take
        // them; Ctrl+C ends it at once.
        const auto until =
            steadyclock::now() + std::chrono::milliseconds(std::max(durationms, 0));
        const inputhold held;
        for (;;) {
            delivermessages();
            if (breakrequested || (done && done()) || steadyclock::now() >= until)
                return;
            if (haveposted())
                continue;
            pollfd wake{wake_[0], POLLIN, 0};
            if (pollinterrupted(&wake, 1, timerrunning_ ? std::min(until, timerdue_) : until))
                drainwakeups(wake.revents != 0);
        }
    }
    // A console has no key handlers that wait; a hold only keeps keys in standard input.
    void holdinput(bool hold) override { holds_ += hold ? 1 : -1; }
    bool inputheld() override { return holds_ > 0 && keybuffer.empty() && input_.haskey(); }
    void starttimer(int intervalms, std::function<void()> handler) override {
        handler_ = std::move(handler);
        timerrunning_ = true;
        timerdue_ = steadyclock::now() + std::chrono::milliseconds(intervalms);
    }
    void stoptimer() override { timerrunning_ = false; }
    void post(std::function<void()> call) override {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(call));
        wakeuppending = true;
        const char wakeup = 'p';
        // A full pipe already holds a wakeup.
        [[maybe_unused]] const ssize_t written = ::write(wake_[1], &wakeup, 1);
    }

    // INPUT: the next line of standard input, waiting for it without delivering keys (a key
    // taken now would be cut out of the line). False at the end of input and on Ctrl+C.
    bool waitline(ansistring& answer) {
        for (;;) {
            if (breakrequested)
                return false;
            switch (input_.line(answer)) {
            case consoleinput::linestate::line:
                return true;
            case consoleinput::linestate::ended:
                return false;
            case consoleinput::linestate::waiting:
                break;
            }
            if (!input_.wantsbytes()) {
                input_.end(); // cannot happen: a line is cut before the buffer is full
                continue;
            }
            pollfd descriptors[2] = {{wake_[0], POLLIN, 0}, {input_.descriptor(), POLLIN, 0}};
            if (pollinterrupted(descriptors, 2, steadyclock::time_point::max()) &&
                descriptors[1].revents != 0)
                input_.readsome();
            if (descriptors[0].revents != 0) {
                drainwakeups(true);
                runposted();
            }
        }
    }

  private:
    consoleinput& input_;
    int holds_ = 0;
    bool timerrunning_ = false;
    steadyclock::time_point timerdue_;
    std::function<void()> handler_;
    std::mutex mutex_;
    std::vector<std::function<void()>> posted_;
    int wake_[2] = {-1, -1}; // read end, write end

    // Empties the wake pipe: always when poll found it readable, else only when something was
    // written into it since (a delivery between two statements then costs no system call).
    void drainwakeups(bool readable = false) {
        if (!wakeuppending.exchange(false) && !readable)
            return;
        char drained[64];
        while (::read(wake_[0], drained, sizeof drained) > 0) {
        }
    }

    bool haveposted() {
        std::lock_guard lock(mutex_);
        return !posted_.empty();
    }

    void runposted() {
        drainwakeups();
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard lock(mutex_);
            calls.swap(posted_);
        }
        for (auto& call : calls)
            call();
    }

    // Polls until something is ready or `until` has passed; true when something is ready.
    static bool pollinterrupted(pollfd* descriptors, int count,
                                steadyclock::time_point until) {
        int ms = -1;
        if (until != steadyclock::time_point::max()) {
            const auto left = until - steadyclock::now();
            ms = static_cast<int>(std::clamp<long long>(
                std::chrono::ceil<std::chrono::milliseconds>(left).count(), 0, 1 << 30));
        }
        const int ready = ::poll(descriptors, static_cast<nfds_t>(count), ms);
        return ready > 0;
    }
};

// Standard output: the screen's finished lines, in UTF-8. A write that fails ends the run.
std::string outputfailure;

void writeline(const ansistring& line) {
    if (!outputfailure.empty())
        return;
    std::string shown = ansitoutf8(line);
    shown.erase(shown.find_last_not_of(' ') + 1);
    shown += '\n';
    if (std::fwrite(shown.data(), 1, shown.size(), stdout) != shown.size() ||
        std::fflush(stdout) != 0) {
        outputfailure = std::strerror(errno);
        breakrequested = true;
    }
}

// The memory image where the window keeps it: a file that cannot be read switches off only the
// image (PEEK reads zeros).
void loadimage() {
    clearramimage();
    try {
        loadramimage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "interpret: the memory image stays empty: %s\n", e.what());
    }
}

// `interpret --console FILE`: the program loaded and run; the exit status of its run.
int runfile(const std::string& program, consoleloop& console, consoleinput& input) {
    // A pipe, a device or a folder named as the program is refused before it is opened, so
    // that nothing blocks on it.
    if (const filereading check = readregularfile(program, 0); check.fault != filefault::none)
        throw error(readfailuremessage(check, program));
    const loadedprogram loaded = loadprogramfile(program);
    blankscreen();
    resetscreen();
    runoptions options;
    options.input = [&console](const ansistring&, ansistring& answer) {
        return console.waitline(answer);
    };
    // INPUT$ waits for keys; once standard input has ended, none can come.
    options.keysended = [&input] { return input.ended() && !input.haskey(); };
    options.ownline = writeline;
    try {
        runprogram(*loaded, options);
    } catch (const basicerror& e) {
        // Ctrl+C while INPUT waits ends the input; the run then stops with the break.
        // A failed write stops the run with a break: the write's own message says why.
        if (outputfailure.empty())
            std::fprintf(stderr, "%s\n",
                         breakrequested && e.kind() == failure::inputpastend
                             ? failuremessage(failure::breakin, e.line()).c_str()
                             : e.what());
        return 1;
    }
    return 0;
}

// The direct mode on standard input: each line entered into a session until SYSTEM or the end of
// input; Ctrl+C between lines ends AUTO.
void rundirect(consoleloop& console, consoleinput& input) {
    directhost host;
    host.input = [&console](const ansistring&, ansistring& answer) {
        return console.waitline(answer);
    };
    host.keysended = [&input] { return input.ended() && !input.haskey(); };
    host.ownline = writeline;
    directsession session(host);
    session.start();
    while (!session.ended() && outputfailure.empty()) {
        ansistring line;
        if (!console.waitline(line)) {
            if (!breakrequested || input.ended())
                break;
            breakrequested = false;
            session.interrupt();
            continue;
        }
        session.enterline(line);
    }
}

} // namespace

void keepstandardstreams() {
    // A closed standard stream would be taken by the next file opened, and the screen's lines
    // written into it: each is held open on /dev/null, standard output read-only so that its
    // writes fail as they would have.
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = ::open("/dev/null", descriptor == 2 ? O_WRONLY : O_RDONLY);
        if (opened >= 0 && opened != descriptor) {
            ::dup2(opened, descriptor);
            ::close(opened);
        }
    }
}

int runconsole(const std::string& program, const consoleengines& engines) {
    loadlanguage();

    consoleinput input(STDIN_FILENO, maxtextlength);
    consoleloop console(input);
    setloop(&console);
    decimalseparator = '.';
    outputfailure.clear();
    // An engine that cannot be opened is named once; the program runs on without it.
    const auto start = [](const std::function<void()>& opener, const char* what) {
        if (!opener)
            return false;
        try {
            opener();
            return true;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "interpret: %s stays off: %s\n", what, e.what());
            return false;
        }
    };
    soundsallowed = start(engines.opensound, "sound");
    start(engines.startspeech, "speech");
    struct sigaction previous {};
    struct sigaction breaking {};
    breaking.sa_handler = onbreak;
    sigemptyset(&breaking.sa_mask);
    ::sigaction(SIGINT, &breaking, &previous);
    setlinefinishedobserver(writeline);
    int status = 0;
    try {
        loadimage();
        const auto loadedimage = ramimage;
        if (program.empty()) {
            blankscreen();
            resetscreen();
            rundirect(console, input);
        } else {
            status = runfile(program, console, input);
        }
        if (screencursor.column() > 0)
            writeline(screenlines()[screencursor.row()]);
        if (ramimageloaded() && ramimage != loadedimage) {
            try {
                saveramimage();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "interpret: %s\n", e.what());
                status = std::max(status, 1);
            }
        }
    } catch (const error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 2;
    }
    if (outputfailure.empty() && std::fflush(stdout) != 0)
        outputfailure = std::strerror(errno);
    if (!outputfailure.empty()) {
        std::fprintf(stderr, "interpret: cannot write to standard output: %s\n",
                     outputfailure.c_str());
        status = std::max(status, 1);
    }
    setlinefinishedobserver({});
    ::sigaction(SIGINT, &previous, nullptr);
    if (engines.release)
        engines.release();
    soundsallowed = false;
    setloop(nullptr);
    return status;
}

} // namespace zov::basic
