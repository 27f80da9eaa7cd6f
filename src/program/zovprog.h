#pragma once

namespace zov {

// The built-in BASIC program; returns when the program has ended.
void zovprog();

} // namespace zov
