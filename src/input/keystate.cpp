#include "input/keystate.h"

#include <array>

namespace zov {

namespace {
std::array<bool, 256> keysdown{};
std::array<unsigned, 256> presses{};
} // namespace

bool keydown(int virtualkey) {
    return virtualkey >= 0 && virtualkey < 256 && keysdown[static_cast<unsigned>(virtualkey)];
}

unsigned keypresses(int virtualkey) {
    return virtualkey >= 0 && virtualkey < 256 ? presses[static_cast<unsigned>(virtualkey)] : 0;
}

void setkeydown(int virtualkey, bool down) {
    if (virtualkey < 0 || virtualkey >= 256)
        return;
    const auto key = static_cast<unsigned>(virtualkey);
    if (down && !keysdown[key])
        ++presses[key];
    keysdown[key] = down;
}

void releaseallkeys() {
    keysdown.fill(false);
}

} // namespace zov
