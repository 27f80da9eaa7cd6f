// RENUM: new numbers for the lines from a given one on, and every line reference changed with
// them.
#include "basic/linestore.h"
#include "basic/linetext.h"

namespace zov::basic {

bool linestore::renumber(int start, int from, int step, std::vector<std::string>& undefined) {
    if (step <= 0)
        return false;
    std::map<int, int> renamed; // old number to new
    long next = start;
    for (auto at = lines_.lower_bound(from); at != lines_.end(); ++at) {
        if (next > 65529)
            return false;
        renamed[at->first] = static_cast<int>(next);
        next += step;
    }
    // The new numbers may not reach down to a line that keeps its number.
    if (!renamed.empty()) {
        const auto kept = lines_.lower_bound(from);
        if (kept != lines_.begin() && std::prev(kept)->first >= start)
            return false;
    }
    std::map<int, ansistring> renumbered;
    for (const auto& entry : lines_) {
        const int number = entry.first;
        const ansistring& text = entry.second;
        const auto found = renamed.find(number);
        const int now = found == renamed.end() ? number : found->second;
        renumbered[now] = changelinereferences(text, [&](int& line) {
            if (const auto target = renamed.find(line); target != renamed.end())
                line = target->second;
            else if (!lines_.count(line))
                undefined.push_back("Undefined line " + std::to_string(line) + " in " +
                                    std::to_string(number));
        });
    }
    lines_ = std::move(renumbered);
    return true;
}

} // namespace zov::basic
