#pragma once
// Runs a small program on the fake host and gives back what it printed, line by line, as the
// console would write it, with the sounds it made and what it was asked.
#include "basic/basic.h"
#include "support/fakes.h"

#include <deque>
#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace basictest {

struct runresult {
    std::string output;             // the screen's finished lines in UTF-8, "\n" after each
    std::vector<std::string> waves; // the sound bank's log
    std::vector<int> sleeps;        // every wait without messages (pause marks), in ms
    std::string error;              // the message that ended the run, "" at END
    zov::basic::failure kind = zov::basic::failure::syntax;
    int line = -1; // the line of the error
};

struct runsetup {
    std::deque<std::string> inputs; // answers to INPUT, UTF-8; none left is the end of input
    std::string keys;               // typed one by one, one per INKEY$ poll
    // Done at the first delivery at or after a virtual time in ms (a key pressed, released).
    std::vector<std::pair<long long, std::function<void()>>> at;
    long long statementlimit = 0;
    // The program is run in the terminal's own dialect: "0 OPTION TERMINAL" goes before it
    // (file line numbers of load errors count it). False runs it as it is, in GW-BASIC's.
    bool terminal = true;
};

// Loads and runs `source` (UTF-8). A load error is reported like a run error.
runresult runbasic(const std::string& source, runsetup setup = {});

} // namespace basictest
