// Whole runs of the reaction game on a fixed clock, with chosen random draws and a scripted
// player, checked against golden transcripts of what was said, sounded and typed, and when.
#include "gamesession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using gametest::gamesession;
using gametest::step;

namespace {

// Takes the signals given, in that order, letting every other signal pass.
std::vector<step> takes(const std::vector<int>& signals) {
    std::vector<step> steps;
    for (const int signal : signals)
        steps.push_back({"signal" + std::to_string(signal), " "});
    return steps;
}

std::vector<step> operator+(std::vector<step> first, const std::vector<step>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<int> repeated(int signal, int times) {
    return std::vector<int>(times, signal);
}

std::vector<int> operator+(std::vector<int> first, const std::vector<int>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A quick way through: skip the rules, choose the level, interrupt at the first signal, quit.
std::vector<step> interruptedgame(const std::string& level) {
    return {{"click17", " "}, {"click9", level}, {"signal", "-"}, {"click6", "q"}};
}

} // namespace

// The rules read at a key other than the space bar, a level key that does not exist, a negative
// score, keys that cost nothing, an interruption, and a second game that starts from nothing.
TEST(game, tourofonerun) {
    gamesession game;
    game.setclock(10, 0, 0);
    game.seedfor({4, 1, 2, 3, 3, 1});
    game.script({
        {"click17", "x", 3}, // two polls with nothing typed, then a key that reads the rules
        {"click17", " "},    // back at the wait after the rules: the space bar goes on
        {"click9", "8"},     // no such level
        {"click9", "3"},
        {"signal", " "}, // signal 4: -3
        {"signal", "a"}, // signal 1, another key: costs nothing
        {"signal", ""},  // signal 2 passes
        {"signal", "-"}, // signal 3: interruption
        {"click6", " ", 2},
        {"click9", "6"},
        {"signal", " "}, // signal 3: 2, from 0 again
        {"signal", "-"},
        {"click6", "q"},
    });
    game.run();
    gametest::expectgolden("tourofonerun.txt", game.transcript() + "screen\n" + game.screen());
}

// Ten signals 3 and one signal 2 reach 21 in 11 attempts, the fewest there can be; the level's
// first finished game sets its record without a word.
TEST(game, twentyoneinelevenattempts) {
    gamesession game;
    game.setclock(14, 35, 20);
    game.seedfor(repeated(3, 10) + std::vector<int>{2}, 3455695);
    game.script(std::vector<step>{{"click17", " "}, {"click9", "7"}} +
                takes(repeated(3, 10) + std::vector<int>{2}) + std::vector<step>{{"click6", "n"}});
    game.run();
    gametest::expectgolden("twentyoneinelevenattempts.txt",
                           game.transcript() + "screen\n" + game.screen());
}

TEST(game, greetingbythehour) {
    struct row {
        int hour, minute;
        std::string greeting, time;
    };
    const row rows[] = {
        {10, 0, "dobrý ďeň;", "10 00"},   {8, 59, "dobré ráno;", "08 59"},
        {2, 30, "dobrý večer;", "02 30"}, {18, 0, "dobrý večer;", "18 00"},
        {9, 0, "dobrý ďeň;", "09 00"},    {17, 59, "dobrý ďeň;", "17 59"},
        {3, 0, "dobré ráno;", "03 00"},   {0, 0, "dobrý večer;", "00 00"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.time);
        gamesession game;
        game.setclock(r.hour, r.minute, 42);
        game.script(interruptedgame("7"));
        game.run();
        const std::vector<std::string> said = game.said();
        // The space bar at the first wait skips the rules.
        const std::vector<std::string> opening{r.greeting, "HRA, ciele.",
                                               "pravidlá, hociktorá klávesa okrem medzerníka.",
                                               "zvol stupeň náročnosti."};
        ASSERT_GE(said.size(), opening.size());
        EXPECT_EQ(std::vector<std::string>(said.begin(), said.begin() + 4), opening);
        const auto time = std::find(said.begin(), said.end(), "čas;");
        ASSERT_NE(time, said.end());
        ASSERT_NE(time + 1, said.end());
        EXPECT_EQ(time[1], r.time);
    }
}

// After a signal, each level gives the player its number of commas, each a 300 ms pause, before
// the key is taken; on level 7 the key must already be there when the tone ends.
TEST(game, commasafterasignalbylevel) {
    const int commas[] = {10, 8, 6, 4, 2, 1, 0};
    for (int level = 1; level <= 7; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const int expected = commas[level - 1];
        gamesession game;
        game.script(interruptedgame(std::to_string(level)));
        game.run();

        const std::string screen = game.screen();
        const std::string chosen = "|zvol stupeň náročnosti.\n";
        const size_t at = screen.find(chosen);
        ASSERT_NE(at, std::string::npos) << screen;
        std::string after;
        for (int i = 0; i < expected; ++i)
            after += "|,\n";
        after += "|;\n|čas;\n"; // the interruption's interlude, then the end of the game
        EXPECT_EQ(screen.substr(at + chosen.size(), after.size()), after);

        // The "-" is typed as the tone ends; the commas pass before it is taken and the beeps
        // of the interruption begin.
        const auto& events = game.events;
        const auto key = std::find_if(events.begin(), events.end(),
                                      [](const auto& e) { return e.text == "key \"-\""; });
        const auto beep = std::find_if(
            key, events.end(), [](const auto& e) { return e.text.rfind("play beep", 0) == 0; });
        ASSERT_NE(beep, events.end());
        EXPECT_EQ(beep->ms - key->ms, 300 * expected);
    }
}
