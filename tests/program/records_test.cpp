// How games end: the records of each level (first, new, equal, worse), passing 21, the
// interruption and quitting. The player takes the signals its plan names and lets the others
// pass, so whatever the random draws, each game ends the same way; the golden file holds, for
// every game, the scores said and everything from the last key to the wait for the next game.
#include "gamesession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using gametest::event;
using gametest::gamesession;
using gametest::step;

namespace {

struct gameplan {
    std::string level;
    std::vector<int> takes; // the signals taken, in order
    int interruptat = 0;    // then "-" at this signal; 0 plays on to the end
};

std::vector<int> eleven() { // 2 points ten times, then 1
    std::vector<int> signals(10, 3);
    signals.push_back(2);
    return signals;
}

std::vector<int> withzeros(int zeros) { // signal 1 is worth nothing but an attempt
    std::vector<int> signals(static_cast<size_t>(zeros), 1);
    const std::vector<int> rest = eleven();
    signals.insert(signals.end(), rest.begin(), rest.end());
    return signals;
}

std::vector<step> scriptfor(const std::vector<gameplan>& games) {
    std::vector<step> steps{{"click17", " "}};
    for (size_t g = 0; g < games.size(); ++g) {
        if (g > 0)
            steps.push_back({"click6", " "});
        steps.push_back({"click9", games[g].level});
        for (const int signal : games[g].takes)
            steps.push_back({"signal" + std::to_string(signal), " "});
        if (games[g].interruptat != 0)
            steps.push_back({"signal" + std::to_string(games[g].interruptat), "-"});
    }
    steps.push_back({"click6", "q"});
    return steps;
}

bool isnumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("-0123456789") == std::string::npos;
}

bool startswith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

std::string relative(const std::vector<event>& events, size_t from, size_t to) {
    std::string text;
    char stamp[32];
    for (size_t i = from; i < to; ++i) {
        std::snprintf(stamp, sizeof stamp, "%+7lld ", events[i].ms - events[from].ms);
        text += stamp + events[i].text + "\n";
    }
    return text;
}

// For each game: its scores, then what happened from its last key to the wait for the next
// game; then how the run ended.
std::string summary(const std::string& name, const std::vector<gameplan>& games,
                    const gamesession& game) {
    const std::vector<event>& events = game.events;
    std::string text = "run " + name + "\n";
    size_t at = 0;
    for (size_t g = 0; g < games.size(); ++g) {
        const auto find = [&](size_t from, const std::string& start) {
            while (from < events.size() && !startswith(events[from].text, start))
                ++from;
            return from;
        };
        const size_t begins = find(at, "say zvol stupeň náročnosti.");
        const size_t ends = find(begins, "say čas;");
        const size_t waits = find(ends, "play click6 ");
        if (waits == events.size()) {
            ADD_FAILURE() << "game " << g + 1 << " of run " << name << " did not end";
            return text;
        }
        size_t lastkey = ends;
        while (lastkey > begins && !startswith(events[lastkey].text, "key "))
            --lastkey;
        text += "game " + std::to_string(g + 1) + ", level " + games[g].level + ", scores:";
        for (size_t i = begins; i < lastkey; ++i)
            if (startswith(events[i].text, "say ") && isnumber(events[i].text.substr(4)))
                text += " " + events[i].text.substr(4);
        text += "\n" + relative(events, lastkey, waits + 1);
        at = waits;
    }
    size_t quit = events.size();
    while (quit > at && events[quit - 1].text != "key \"q\"")
        --quit;
    text += "quit\n" + relative(events, quit > at ? quit - 1 : at, events.size());
    return text;
}

std::string play(const std::string& name, const std::vector<gameplan>& games) {
    gamesession game;
    game.setclock(20, 15);
    game.script(scriptfor(games));
    game.run();
    return summary(name, games, game);
}

} // namespace

TEST(game, howgamesend) {
    std::string text;
    // First game silent, fewer attempts a new record with the old one said, the same number an
    // equalled record; then quitting after three games.
    text += play("records on one level", {
                                             {"7", withzeros(1)},
                                             {"7", eleven()},
                                             {"7", eleven()},
                                         });
    // Each level keeps its own record; more attempts say nothing; passing 21 loses without a
    // look at the record; an interruption reports nothing and the next game starts from 0.
    text += play("records by level, losing, interrupting", {
                                                               {"5", eleven()},
                                                               {"4", withzeros(1)},
                                                               {"5", withzeros(2)},
                                                               {"5", std::vector<int>(11, 3)},
                                                               {"5", {4}, 2},
                                                               {"5", {2}, 1},
                                                           });
    // Records last one run: the next run's first game on level 7 is silent again.
    text += play("a new run forgets the records", {{"7", eleven()}});
    gametest::expectgolden("howgamesend.txt", text);
}
