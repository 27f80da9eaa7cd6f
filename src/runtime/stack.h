#pragma once
// The return-line stack of GOSUB and RETURN.
#include <cstdint>

namespace zov {

void pushline(std::int32_t line);
// The line on top, which is removed; 0 when the stack is empty.
std::int32_t popline();
void clearstack();
bool stackempty();

} // namespace zov
