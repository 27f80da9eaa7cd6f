#include "input/keystate.h"

#include <array>

namespace zov {

namespace {
std::array<bool, 256> keysdown{};
}

bool keydown(int virtualkey) {
    return virtualkey >= 0 && virtualkey < 256 && keysdown[static_cast<unsigned>(virtualkey)];
}

void setkeydown(int virtualkey, bool down) {
    if (virtualkey >= 0 && virtualkey < 256)
        keysdown[static_cast<unsigned>(virtualkey)] = down;
}

void releaseallkeys() {
    keysdown.fill(false);
}

} // namespace zov
