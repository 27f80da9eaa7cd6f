#pragma once
// The program of the direct mode: numbered lines kept as text in their listed form, GW-BASIC's
// ranges of lines (LIST, DELETE), renumbering with every line reference (RENUM) and the numbers
// AUTO offers. Windows-1250 text; nothing here reaches the screen or the files.
#include "runtime/ansi.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zov::basic {

// Lines from `first` to `last`, both included.
struct linerange {
    int first = 0;
    int last = 65529;
};

// A range as LIST and DELETE take it: "10", "10-50", "-50", "10-", "." (`current`), blanks
// anywhere, or nothing for every line. Empty for anything else (a syntax error).
std::optional<linerange> readrange(const ansistring& text, int current);

class linestore {
  public:
    // Stores the text after a line's number (one blank after the number is not part of it) in
    // its listed form, replacing the line of that number.
    void setline(int number, const ansistring& text);
    // False when there is no such line.
    bool removeline(int number);
    // Each line stored as setline stores it, in the order given; a line with no text (blanks
    // alone) deletes the line of its number, as LOAD and MERGE read a file.
    void applylines(const std::vector<std::pair<int, ansistring>>& lines);
    bool hasline(int number) const { return lines_.count(number) > 0; }
    bool empty() const { return lines_.empty(); }
    void clear() { lines_.clear(); }

    // The lines in `range`, each as LIST writes it: "10 PRINT A".
    std::vector<ansistring> listing(const linerange& range = {}) const;
    // The numbers of the lines in `range`.
    std::vector<int> numbers(const linerange& range) const;
    // The lines by number, the text after the number.
    const std::map<int, ansistring>& lines() const { return lines_; }
    std::vector<std::pair<int, ansistring>> numbered() const;

    // RENUM new, old, step: the lines from `from` on numbered `start`, `start + step`, ... and
    // every reference to them changed. Refuses, changing nothing, when the new numbers would
    // pass 65529 or reach a line before `from`, or `step` is not positive (false). References to
    // lines that do not exist stay and are reported as "Undefined line N in M" (M the line's
    // number before) in `undefined`.
    bool renumber(int start, int from, int step, std::vector<std::string>& undefined);

  private:
    std::map<int, ansistring> lines_;
};

// AUTO: the number offered next, and its text on the screen: "30 ", or "20*" when the line
// exists and Enter would keep it.
struct autonumbering {
    int next = 10;
    int step = 10;
    ansistring offer(const linestore& store) const;
};

} // namespace zov::basic
