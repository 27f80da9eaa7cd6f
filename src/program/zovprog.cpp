#include "program/zovprog.h"

namespace zov {

// The reaction game is not translated yet: the built-in program ends at once.
void zovprog() {}

} // namespace zov
