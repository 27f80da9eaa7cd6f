/*
 * Runs the game on a fake host and turns what happens into a list of events stamped with virtual
 * time. Speech arrives through the event log and sounds through a wrapper around the host's waves;
 * both end in record(). At each delivery of the fake loop, onturn() reads the new events, matches
 * them with the script's steps and types the key of a step that fits, so the player reacts to what
 * was sounded. Clock, seed and script must be set before run(); the transcript and screen are read
 * after it and can be compared with a golden file.
 */
#include "gamesession.h"

#include "basic/basic.h"
#include "program/zovprog.h"
#include "runtime/host.h"
#include "runtime/screen.h"
#include "runtime/services.h"
#include "runtime/stack.h"
#include "speech/speaking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iconv.h>
#include <sstream>
#include <stdexcept>

namespace gametest {

std::string utf8(const zov::ansistring& text) {
    std::string result;
    iconv_t converter = iconv_open("UTF-8", "CP1250");
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("the C library cannot convert from CP1250");
    // Converting byte by byte keeps one undefined byte from spoiling the whole text: 0x81 has no
    // meaning in CP1250 and comes out as the four characters \x81.
    for (const char byte : text) {
        char in[1] = {byte};
        char out[8];
        char* inp = in;
        char* outp = out;
        size_t inleft = 1;
        size_t outleft = sizeof out;
        if (iconv(converter, &inp, &inleft, &outp, &outleft) == static_cast<size_t>(-1)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(byte));
            result += escaped;
        } else {
            result.append(out, static_cast<size_t>(outp - out));
        }
    }
    iconv_close(converter);
    return result;
}

// Returns the number of the signal, or 0 for any other line. The whole line has to match, so the
// same wave at another frequency is no signal.
int signalof(const std::string& line) {
    // What each signal sounds: its wave (wave set 0, 2, 5, 8) at 64 samples per cycle of 60,
    // 200, 340 and 700 Hz. No melody or figure of the game plays these on those waves.
    static const std::map<std::string, int> signals{
        {"play snd10 looped 3840Hz", 1},
        {"play snd12 looped 12800Hz", 2},
        {"play snd15 looped 21760Hz", 3},
        {"play snd18 looped 44800Hz", 4},
    };
    const auto found = signals.find(line);
    return found == signals.end() ? 0 : found->second;
}

// The recording bank of the fake host, with every play and stop entered in the session's
// transcript at the virtual time it happened.
class gamesession::timedwaves final : public zov::wavelist {
  public:
    explicit timedwaves(gamesession& session) : session_(session) {}

    zov::wave& find(const std::string& name) override {
        zov::wave& inner = session_.host.waves.find(name);
        // Keyed by the address of the inner wave, so asking again for the same wave returns the
        // same wrapper, and references handed out earlier stay valid as the map grows.
        auto& wrapped = waves_[&inner];
        if (!wrapped)
            wrapped = std::make_unique<timedwave>(inner, session_);
        return *wrapped;
    }

  private:
    class timedwave final : public zov::wave {
      public:
        timedwave(zov::wave& inner, gamesession& session) : inner_(inner), session_(session) {}
        const std::string& name() const override { return inner_.name(); }
        void setlooped(bool looped) override { inner_.setlooped(looped); }
        bool looped() const override { return inner_.looped(); }
        void setfrequency(int hertz) override { inner_.setfrequency(hertz); }
        void setvolume(int millibels) override { inner_.setvolume(millibels); }
        void play(bool wait) override {
            logged([&] { inner_.play(wait); });
        }
        void stop() override {
            logged([&] { inner_.stop(); });
        }

      private:
        template <typename call> void logged(call c) {
            // The time is read before the call, so a play that waits is stamped with its start.
            // The text is read after it, because the inner call is what adds the line to the
            // host's log.
            const long long ms = session_.host.loop.nowms;
            c();
            session_.record(ms, session_.host.waves.log.back());
        }
        zov::wave& inner_;
        gamesession& session_;
    };

    gamesession& session_;
    std::map<zov::wave*, std::unique_ptr<timedwave>> waves_;
};

gamesession::gamesession() : waves_(std::make_unique<timedwaves>(*this)) {
    // The wave list and the event log are global hooks that point into this object, so only one
    // session can be alive at a time: a second would take them over, and the end of either would
    // clear them.
    zov::setmainwavelist(waves_.get());
    zov::seteventlog([this](std::string_view kind, const zov::ansistring& text) {
        // Only what is said belongs in the transcript; other kinds of speech events are the
        // speech layer's business.
        if (kind == "speak")
            record(host.loop.nowms, "say " + utf8(text));
    });
    host.loop.ondeliver = [this] { onturn(); };
    // What Program > Start finds: a blank screen for a readable transcript, the print position
    // and SOUND defaults reset, no key pending and sounds on at full volume.
    zov::blankscreen();
    zov::resetscreen();
    zov::keybuffer.clear();
    zov::soundsallowed = true;
    zov::soundvolume = 0;
    zov::clearstack();
}

gamesession::~gamesession() {
    // The hooks are removed before the members are destroyed, so no later speech or loop turn can
    // reach a dead session.
    zov::seteventlog({});
    host.loop.ondeliver = {};
    zov::setmainwavelist(nullptr);
}

void gamesession::setclock(int hour, int minute, int second) {
    host.clock.hour = hour;
    host.clock.minute = minute;
    host.clock.second = second;
}

// Looks for a seed whose first draws are the given signals, trying the hint first and then 1, 2, 3
// and so on. Each signal must be from 1 to 4: nothing else can be drawn, and the search ends only
// on a match.
void gamesession::seedfor(const std::vector<int>& signals, std::uint64_t hint) {
    const auto gives = [&](std::uint64_t seed) {
        // A matching seed stays in the fake clock, and that is how the result reaches the game's
        // own zov::randomize().
        host.clock.seedvalue = seed;
        zov::randomize();
        for (const int wanted : signals) {
            double drawn;
            // Draws outside 1 to 4 are thrown away: 0.72, 0.05 and 0.31 give 7, 0 and 3, so the
            // signal is 3. The loop has to use up random numbers just as the game does, or the
            // seed found would give the game other signals.
            do
                drawn = std::floor(zov::rnd(1) * 10);
            while (drawn == 0 || drawn > 4);
            if (drawn != wanted)
                return false;
        }
        return true;
    };
    if (gives(hint))
        return;
    for (std::uint64_t seed = 1;; ++seed) {
        if (gives(seed)) {
            // The note names the seed to pass as the new hint, which spares later runs the search.
            if (hint != 1)
                std::printf("note: the seed %llu no longer gives the signals; %llu does\n",
                            static_cast<unsigned long long>(hint),
                            static_cast<unsigned long long>(seed));
            return;
        }
    }
}

void gamesession::script(std::vector<step> steps) {
    steps_.assign(steps.begin(), steps.end());
    seen_ = 0;
}

void gamesession::record(long long ms, std::string text) {
    events.push_back({ms, std::move(text)});
}

void gamesession::onturn() {
    // A run that the script no longer drives would wait for keys for ever.
    if (host.loop.nowms > 24LL * 3600 * 1000)
        throw std::runtime_error("the game still runs after a virtual day");
    // scanned_ keeps its place between turns, so an event is looked at once. The loop uses an
    // index and a copy of the text because record() below appends to events and may move them. The
    // "key" line it adds is scanned too, but fits no trigger, since those need a line that starts
    // with "play".
    for (; scanned_ < events.size(); ++scanned_) {
        const std::string text = events[scanned_].text;
        // At these three sounds the game waits for a key, so an empty script is reported here at
        // once and not after a virtual day. The blank after the name keeps a longer name from
        // matching.
        const bool keywait = text.rfind("play click17 ", 0) == 0 ||
                             text.rfind("play click9 ", 0) == 0 ||
                             text.rfind("play click6 ", 0) == 0;
        if (text.rfind("play click6 ", 0) == 0) {
            EXPECT_TRUE(zov::stackempty()) << "at the wait for the next game";
        }
        if (steps_.empty()) {
            if (keywait)
                throw std::runtime_error("the script has no key for the wait after \"" + text +
                                         "\"");
            continue;
        }
        const step& next = steps_.front();
        const int signal = signalof(text);
        bool matches;
        // "signal" takes any signal, "signal3" only that one, and other triggers name a wave, as
        // "click9" does. The exact test comes first because the prefix test would also accept
        // plain "signal" and then compare it with a numbered name, which never fits.
        if (next.trigger == "signal")
            matches = signal != 0;
        else if (next.trigger.rfind("signal", 0) == 0)
            matches = signal != 0 && next.trigger == "signal" + std::to_string(signal);
        else
            matches = text.rfind("play " + next.trigger + " ", 0) == 0;
        // seen_ grows only on a match, as the first condition cuts the second off. With occurrence
        // 3, two matching sounds pass and the third fires the step.
        if (!matches || ++seen_ < next.occurrence)
            continue;
        // A step with an empty key is used up without typing, which lets one signal go by.
        if (!next.key.empty()) {
            zov::keybuffer = next.key;
            record(host.loop.nowms, "key \"" + next.key + "\"");
        }
        steps_.pop_front();
        seen_ = 0;
    }
}

void gamesession::run() {
#ifdef ZOV_GAME_FROM_BASIC
    // The same game written in BASIC, run by the interpreter: its runs must match the same
    // golden transcripts.
    zov::basic::runprogram(*zov::basic::loadprogramfile(ZOV_GAME_FROM_BASIC), {});
#else
    zov::zovprog();
#endif
    EXPECT_TRUE(zov::stackempty()) << "at the end of the run";
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty script.
    EXPECT_TRUE(steps_.empty()) << steps_.size() << " steps left, the next waits for \""
                                << steps_.front().trigger << "\"";
}

std::string gamesession::transcript() const {
    std::string text;
    char stamp[32];
    for (const event& e : events) {
        std::snprintf(stamp, sizeof stamp, "%8lld ", e.ms);
        text += stamp + e.text + "\n";
    }
    return text;
}

std::string gamesession::screen() const {
    std::string text;
    for (const zov::ansistring& line : zov::screenlines()) {
        std::string shown = utf8(line);
        // For a line of blanks the search returns npos, and npos + 1 wraps to 0, so the whole line
        // is erased.
        shown.erase(shown.find_last_not_of(' ') + 1);
        text += "|" + shown + "\n";
    }
    return text;
}

std::vector<std::string> gamesession::said() const {
    std::vector<std::string> texts;
    for (const event& e : events)
        if (e.text.rfind("say ", 0) == 0)
            texts.push_back(e.text.substr(4));
    return texts;
}

namespace {

// A final LF adds no empty line, so texts that differ only in that LF split into the same lines.
std::vector<std::string> splitlines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A line diff by longest common subsequence, with two lines of context around each change.
std::string linediff(const std::vector<std::string>& expected,
                     const std::vector<std::string>& actual) {
    const size_t n = expected.size();
    const size_t m = actual.size();
    // common[i][j] is the length of the longest common subsequence of expected from i on and
    // actual from j on. It is filled from the end because a cell needs its neighbours at i + 1 and
    // j + 1; the extra row and column of zeros stand for an exhausted side.
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            common[i][j] = expected[i] == actual[j] ? common[i + 1][j + 1] + 1
                                                    : std::max(common[i + 1][j], common[i][j + 1]);
    struct row {
        char mark;
        size_t line; // 1-based, in the file the row comes from
        std::string text;
    };
    std::vector<row> rows;
    size_t i = 0;
    size_t j = 0;
    // Equal lines advance both sides; otherwise the step that keeps the longer common rest wins. A
    // tie goes to '+', so a replaced line shows the new text before the old. Testing i == n first
    // keeps common[i + 1] inside the table.
    while (i < n || j < m) {
        if (i < n && j < m && expected[i] == actual[j]) {
            rows.push_back({' ', i + 1, expected[i]});
            ++i, ++j;
        } else if (j < m && (i == n || common[i][j + 1] >= common[i + 1][j])) {
            rows.push_back({'+', j + 1, actual[j]});
            ++j;
        } else {
            rows.push_back({'-', i + 1, expected[i]});
            ++i;
        }
    }
    std::string out = "--- golden (-), +++ actual (+)\n";
    constexpr size_t context = 2;
    constexpr int limit = 120;
    int shown = 0;
    size_t last = 0; // one past the last row shown
    for (size_t r = 0; r < rows.size() && shown < limit; ++r) {
        bool near = false;
        // The start is clamped because r - context would wrap around for the first two rows.
        for (size_t k = (r >= context ? r - context : 0); k <= r + context && k < rows.size(); ++k)
            near = near || rows[k].mark != ' ';
        if (!near)
            continue;
        // Printed only when rows were skipped. The first row after a gap is an unchanged one, as a
        // changed row would have pulled in the row before it, so its number is indeed a golden
        // line.
        if (r > last)
            out += "@@ golden line " + std::to_string(rows[r].line) + "\n";
        out += std::string(1, rows[r].mark) + " " + rows[r].text + "\n";
        last = r + 1;
        ++shown;
    }
    if (shown == limit)
        out += "(more differences follow)\n";
    return out;
}

} // namespace

void expectgolden(const std::string& name, const std::string& actual) {
    const std::string path = std::string(ZOV_GOLDEN_DIR) + "/" + name;
    const char* update = std::getenv("ZOV_UPDATE_GOLDEN");
    // Only the exact value "1" switches to rewriting. The comparison is then skipped, so the new
    // file has to be read before it is relied on.
    if (update && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << actual;
        std::printf("note: rewrote %s\n", path.c_str());
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "no golden file " << path
                      << " (run with ZOV_UPDATE_GOLDEN=1 to write it from this run)";
        return;
    }
    // Both files are handled in binary, so the comparison is byte for byte and line endings count.
    const std::string expected{std::istreambuf_iterator<char>(in), {}};
    if (expected == actual)
        return;
    std::ofstream(name + ".actual", std::ios::binary) << actual;
    ADD_FAILURE() << "the run differs from " << path << " (whole run written to " << name
                  << ".actual in the test's folder)\n"
                  << linediff(splitlines(expected), splitlines(actual));
}

} // namespace gametest
