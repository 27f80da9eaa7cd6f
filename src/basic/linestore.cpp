#include "basic/linestore.h"

#include "basic/linetext.h"

namespace zov::basic {
namespace {

void skipblanks(const ansistring& text, size_t& p) {
    while (p < text.size() && text[p] == ' ')
        ++p;
}

// A line number or "." at `p`; empty when there is none.
std::optional<int> readbound(const ansistring& text, size_t& p, int current) {
    skipblanks(text, p);
    if (p < text.size() && text[p] == '.') {
        ++p;
        return current;
    }
    long value = 0;
    const size_t start = p;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9' && value <= 65529)
        value = value * 10 + (text[p++] - '0');
    if (p == start || value > 65529)
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

std::optional<linerange> readrange(const ansistring& text, int current) {
    linerange range;
    size_t p = 0;
    skipblanks(text, p);
    if (p == text.size())
        return range;
    const std::optional<int> first = readbound(text, p, current);
    if (first)
        range.first = range.last = *first;
    skipblanks(text, p);
    if (p < text.size() && text[p] == '-') {
        ++p;
        range.last = 65529;
        skipblanks(text, p);
        if (p < text.size()) {
            const std::optional<int> last = readbound(text, p, current);
            if (!last)
                return std::nullopt;
            range.last = *last;
        }
        if (!first)
            range.first = 0;
    } else if (!first) {
        return std::nullopt;
    }
    skipblanks(text, p);
    if (p != text.size())
        return std::nullopt;
    return range;
}

void linestore::setline(int number, const ansistring& text) {
    lines_[number] = listform(!text.empty() && text[0] == ' ' ? text.substr(1) : text);
}

void linestore::applylines(const std::vector<std::pair<int, ansistring>>& lines) {
    for (const auto& [number, text] : lines) {
        if (text.find_first_not_of(' ') == ansistring::npos)
            removeline(number);
        else
            setline(number, text);
    }
}

bool linestore::removeline(int number) {
    return lines_.erase(number) > 0;
}

std::vector<ansistring> linestore::listing(const linerange& range) const {
    std::vector<ansistring> listed;
    for (auto at = lines_.lower_bound(range.first); at != lines_.end() && at->first <= range.last;
         ++at)
        listed.push_back(std::to_string(at->first) + " " + at->second);
    return listed;
}

std::vector<int> linestore::numbers(const linerange& range) const {
    std::vector<int> found;
    for (auto at = lines_.lower_bound(range.first); at != lines_.end() && at->first <= range.last;
         ++at)
        found.push_back(at->first);
    return found;
}

std::vector<std::pair<int, ansistring>> linestore::numbered() const {
    return {lines_.begin(), lines_.end()};
}

ansistring autonumbering::offer(const linestore& store) const {
    return std::to_string(next) + (store.hasline(next) ? "*" : " ");
}

} // namespace zov::basic
