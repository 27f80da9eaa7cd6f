// The reaction game played on the braille keyboard: chords typed on the main window's key
// handlers, translated through the shipped Czech table, taken by the running game's getkey.
#include "input/brailletable.h"
#include "input/chords.h"
#include "input/keystate.h"
#include "input/mainkeys.h"
#include "program/zovprog.h"
#include "runtime/screen.h"
#include "runtime/services.h"
#include "runtime/stack.h"
#include "settings/settings.h"
#include "support/fakes.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <stdexcept>

namespace {

constexpr int keyf = 70, keyd = 68, keys = 83, keyj = 74, keyk = 75, keyl = 76;
constexpr int space = 32;

// A chord: its keys go down one after another, each with its character event, then come up in
// the same order. The window sees one event per message delivery, so the game polls in between,
// as it would between a person's key strokes.
struct keyevent {
    bool down;
    int key;
};
std::vector<keyevent> chord(const std::vector<int>& keysheld) {
    std::vector<keyevent> events;
    for (int key : keysheld)
        events.push_back({true, key});
    for (int key : keysheld)
        events.push_back({false, key});
    return events;
}

struct step {
    std::string trigger;                  // the start of a wave log line: "play click9"
    std::vector<std::vector<int>> chords; // typed when it sounds
};

class braillegame {
  public:
    zovtest::fakehost host;
    std::vector<zov::ansistring> taken; // every non-empty text the game took from keybuffer

    explicit braillegame(std::deque<step> script) : script_(std::move(script)) {
        host.loop.ondeliver = [this] { ondeliver(); };
        zov::blankscreen();
        zov::resetscreen();
        zov::keybuffer.clear();
        zov::pendingchar.clear();
        zov::soundsallowed = true;
        zov::clearstack();
    }
    ~braillegame() { host.loop.ondeliver = {}; }
    bool scriptdone() const { return script_.empty(); }

    std::deque<step> script_;
    std::deque<keyevent> pending_;
    std::size_t scanned_ = 0;
    zov::ansistring lastput_;

    // Notes what the last key release put into keybuffer when getkey has taken it since.
    void notetaken() {
        if (!lastput_.empty() && zov::keybuffer.empty())
            taken.push_back(lastput_);
        lastput_.clear();
    }

  private:
    void ondeliver() {
        if (host.loop.nowms > 3600LL * 1000)
            throw std::runtime_error("the game still waits after a virtual hour");
        notetaken();
        if (pending_.empty())
            scan();
        if (pending_.empty())
            return;
        const keyevent event = pending_.front();
        pending_.pop_front();
        zov::setkeydown(event.key, event.down);
        if (event.down) {
            zov::FormKeyDown(event.key, 0);
            zov::FormKeyPress(static_cast<char>(event.key == space ? ' ' : event.key + 32));
        } else {
            zov::FormKeyUp(event.key, 0);
            lastput_ = zov::keybuffer;
        }
    }
    void scan() {
        const auto& log = host.waves.log;
        for (; scanned_ < log.size() && !script_.empty(); ++scanned_) {
            if (log[scanned_].rfind(script_.front().trigger, 0) != 0)
                continue;
            for (const auto& keysheld : script_.front().chords)
                for (const auto& event : chord(keysheld))
                    pending_.push_back(event);
            script_.pop_front();
            ++scanned_;
            return;
        }
    }
};

TEST(braillegame, spacealevelwiththenumbersignandthedash) {
    zovtest::cleartables();
    std::filesystem::copy_file(std::string(ZOV_DATADIR) + "/czech.ebt", "czech.ebt",
                               std::filesystem::copy_options::overwrite_existing);
    zov::brailletablename = "czech.ebt";
    zov::loadbrailletable();
    zov::braillekeys = true;

    braillegame game({
        {"play click17", {{space}}},                               // past the rules
        {"play click9", {{keys, keyj, keyk, keyl}, {keyf, keyj}}}, // number sign, 3
        {"play snd", {{space}}},                                   // take a signal; ends the number
        {"play snd", {{keys, keyl}}},                              // dots 3 and 6: interrupt
        {"play click6", {{keyf, keyd, keys, keyj, keyk}}},         // q: quit
    });
    zov::zovprog();
    game.notetaken();
    zov::braillekeys = false;
    zov::releaseallkeys();

    EXPECT_TRUE(game.scriptdone());
    EXPECT_EQ(game.taken, (std::vector<zov::ansistring>{" ", "3", " ", "-", "q"}));
    EXPECT_EQ(zov::brlprefix, "");
}

} // namespace
