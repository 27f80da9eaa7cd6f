#include "basic/console.h"

#include "basic/basic.h"
#include "runtime/cp1250.h"
#include "runtime/host.h"
#include "runtime/memory.h"
#include "runtime/print.h"
#include "runtime/screen.h"
#include "runtime/services.h"
#include "settings/profile.h"
#include "settings/texts.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zov::basic {
namespace {

using steadyclock = std::chrono::steady_clock;

// Standard input as keys and lines, read as it comes.
class stdinreader {
  public:
    // Reads what is there, waiting up to `timeoutms` (negative: until something comes) for it.
    void fill(int timeoutms) {
        if (ended_)
            return;
        pollfd descriptor{STDIN_FILENO, POLLIN, 0};
        if (::poll(&descriptor, 1, timeoutms) <= 0)
            return;
        readsome();
    }

    // Reads what standard input holds now; call when poll has found it readable.
    void readsome() {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0)
            ended_ = true;
        else
            pending_.append(buffer, static_cast<size_t>(got));
    }

    // One key as the keyboard gives it: a character in Windows-1250, Enter as "\r".
    ansistring key() {
        fill(0);
        while (!pending_.empty() && pending_[0] == '\r')
            pending_.erase(0, 1);
        if (pending_.empty())
            return {};
        size_t length = 1;
        const auto lead = static_cast<unsigned char>(pending_[0]);
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        if (length > pending_.size()) {
            if (!ended_)
                return {};
            length = pending_.size();
        }
        const std::string character = pending_.substr(0, length);
        pending_.erase(0, length);
        return character == "\n" ? ansistring("\r") : utf8toansi(character);
    }

    // One line without its end; false at the end of input with nothing left.
    bool line(ansistring& text) {
        for (;;) {
            const size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                std::string found = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                if (!found.empty() && found.back() == '\r')
                    found.pop_back();
                text = utf8toansi(found);
                return true;
            }
            if (ended_) {
                if (pending_.empty())
                    return false;
                text = utf8toansi(pending_);
                pending_.clear();
                return true;
            }
            fill(-1);
        }
    }

    bool ended() const { return ended_; }
    bool haspending() const { return !pending_.empty(); }

  private:
    std::string pending_;
    bool ended_ = false;
};

// The console's message loop: keys from standard input, the timer on the steady clock, and calls
// posted from other threads (the engines' notifications), which end a wait as soon as they come.
class consoleloop final : public eventloop {
  public:
    explicit consoleloop(stdinreader& input) : input_(input) {
        if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
            throw error("Cannot make the console's message pipe.");
    }
    ~consoleloop() override {
        ::close(wake_[0]);
        ::close(wake_[1]);
    }
    consoleloop(const consoleloop&) = delete;
    consoleloop& operator=(const consoleloop&) = delete;

    void delivermessages() override {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard lock(mutex_);
            calls.swap(posted_);
            char drained[64];
            while (::read(wake_[0], drained, sizeof drained) > 0) {
            }
        }
        for (auto& call : calls)
            call();
        if (timerrunning_ && steadyclock::now() >= timerdue_) {
            timerrunning_ = false;
            const auto handler = std::move(handler_);
            handler_ = nullptr;
            if (handler)
                handler();
        }
        if (keybuffer.empty())
            keybuffer = input_.key();
    }

    void waitmessages(int timeoutms) override {
        auto until = timeoutms < 0 ? steadyclock::time_point::max()
                                   : steadyclock::now() + std::chrono::milliseconds(timeoutms);
        if (timerrunning_)
            until = std::min(until, timerdue_);
        if (until == steadyclock::time_point::max() && input_.ended()) {
            delivermessages(); // nothing can come: return rather than wait for ever
            return;
        }
        const auto left = until - steadyclock::now();
        const int ms = until == steadyclock::time_point::max()
                           ? -1
                           : static_cast<int>(std::max<long long>(
                                 0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
        // Standard input is watched only while a key could be taken from it; a post always ends
        // the wait. A key already there ends an endless wait at once.
        const bool watchinput = !input_.ended() && !input_.haspending() && keybuffer.empty();
        if (watchinput || ms >= 0) {
            pollfd descriptors[2] = {{wake_[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
            if (::poll(descriptors, watchinput ? 2 : 1, ms) > 0 && watchinput &&
                descriptors[1].revents != 0)
                input_.readsome();
        }
        delivermessages();
    }

    void pausems(int durationms, const std::function<bool()>& done) override {
        if (durationms > 0 && !(done && done()))
            std::this_thread::sleep_for(std::chrono::milliseconds(durationms));
    }
    // Keys are read only when a wait takes them: nothing to hold.
    void holdinput(bool) override {}
    bool inputheld() override { return false; }
    void starttimer(int intervalms, std::function<void()> handler) override {
        handler_ = std::move(handler);
        timerrunning_ = true;
        timerdue_ = steadyclock::now() + std::chrono::milliseconds(intervalms);
    }
    void stoptimer() override { timerrunning_ = false; }
    void post(std::function<void()> call) override {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(call));
        const char wakeup = 1;
        // A full pipe already holds a wakeup.
        [[maybe_unused]] const ssize_t written = ::write(wake_[1], &wakeup, 1);
    }

  private:
    stdinreader& input_;
    bool timerrunning_ = false;
    steadyclock::time_point timerdue_;
    std::function<void()> handler_;
    std::mutex mutex_;
    std::vector<std::function<void()>> posted_;
    int wake_[2] = {-1, -1}; // read end, write end
};

void writeline(const ansistring& line) {
    std::string shown = ansitoutf8(line);
    shown.erase(shown.find_last_not_of(' ') + 1);
    shown += '\n';
    std::fwrite(shown.data(), 1, shown.size(), stdout);
    std::fflush(stdout);
}

void onbreak(int) {
    breakrequested = true;
}

} // namespace

int runconsole(const std::string& program, const consoleengines& engines) {
    std::error_code failed;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (!failed)
        settingsfilename = settingspathfor(executable.string());
    loadlanguage();

    stdinreader input;
    consoleloop console(input);
    setloop(&console);
    soundsallowed = false;
    decimalseparator = '.';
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
    std::signal(SIGINT, onbreak);
    setlinefinishedobserver(writeline);
    int status = 0;
    try {
        loadramimage();
        const loadedprogram loaded = loadprogramfile(program);
        blankscreen();
        resetscreen();
        runoptions options;
        options.input = [&input](const ansistring&, ansistring& answer) {
            return input.line(answer);
        };
        try {
            runprogram(*loaded, options);
        } catch (const error& e) {
            std::fprintf(stderr, "%s\n", e.what());
            status = 1;
        }
    } catch (const error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 2;
    }
    if (screencursor.column() > 0)
        writeline(screenlines()[screencursor.row()]);
    setlinefinishedobserver({});
    if (engines.release)
        engines.release();
    soundsallowed = false;
    setloop(nullptr);
    return status;
}

} // namespace zov::basic
