#pragma once
// A scripted player for whole runs of the built-in game on the fake host: it listens to what the
// game sounds, types its keys at the moments a player would, and records everything said, sounded
// and typed, with the virtual time, as a transcript that golden files can be compared with.
#include "runtime/ansi.h"
#include "support/fakes.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gametest {

// Something the player waits for, and the key it then types.
struct step {
    // "click17", "click9", "click6": the game's key wait of that click (rules, level, next game).
    // "signal": the next signal of a round, whichever it is.
    // "signal1" to "signal4": that signal; other signals pass untouched meanwhile.
    std::string trigger;
    // The key's text, typed while the trigger sounds; "" types nothing and lets it pass.
    std::string key;
    // Type at the n-th time the trigger comes (the earlier ones pass with nothing typed).
    int occurrence = 1;
};

// One line of a transcript: the virtual time in ms and what happened, in UTF-8
// ("say dobrý ďeň;", "play snd15 looped 21760Hz", "key \" \"").
struct event {
    long long ms;
    std::string text;
};

// The game's Windows-1250 bytes as UTF-8 (by the C library's converter, which knows nothing of
// ours); a byte without a character shows as \xNN.
std::string utf8(const zov::ansistring& text);

// The signal (1 to 4) that a wave log line starts, or 0 when the line is no signal of the game.
int signalof(const std::string& wavelogline);

class gamesession {
  public:
    gamesession();
    ~gamesession();
    gamesession(const gamesession&) = delete;
    gamesession& operator=(const gamesession&) = delete;

    zovtest::fakehost host;
    std::vector<event> events;

    void setclock(int hour, int minute, int second = 0);
    // Seeds the game's random draws with the first seed, trying `hint` first, whose draws start
    // with `signals`; the game draws as Int(RND(1) * 10) and draws again unless it is 1 to 4.
    void seedfor(const std::vector<int>& signals, std::uint64_t hint = 1);
    void script(std::vector<step> steps);

    // Runs the game to its end. Fails the test when a step is left over, and checks that the
    // return-line stack is empty at every wait for the next game and at the end.
    void run();

    // The transcript "   1234 say ..." one line each, then the screen as "|" + its line.
    std::string transcript() const;
    std::string screen() const;
    // The texts said, in order (UTF-8).
    std::vector<std::string> said() const;

  private:
    class timedwaves;
    std::unique_ptr<timedwaves> waves_;
    std::deque<step> steps_;
    int seen_ = 0;
    size_t scanned_ = 0;

    void record(long long ms, std::string text);
    void onturn();
};

// Compares `actual` with the golden file tests/program/golden/<name>; on a difference prints a
// line diff and writes the actual text beside the test as <name>.actual. With ZOV_UPDATE_GOLDEN=1
// in the environment it rewrites the golden file instead.
void expectgolden(const std::string& name, const std::string& actual);

} // namespace gametest
