#pragma once
// The program's version, shown by the about box and by `interpret --version`.

namespace zov {

inline constexpr const char* programversion = "1.7";

} // namespace zov
