#include "runtime/stack.h"

#include <vector>

namespace zov {
namespace {

std::vector<std::int32_t> lines;

} // namespace

void pushline(std::int32_t line) { lines.push_back(line); }

std::int32_t popline() {
    if (lines.empty())
        return 0;
    const std::int32_t line = lines.back();
    lines.pop_back();
    return line;
}

void clearstack() { lines.clear(); }

bool stackempty() { return lines.empty(); }

} // namespace zov
