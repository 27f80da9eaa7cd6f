#pragma once
// Which keys are down, as of the key event being handled. The window layer records every key's
// press and release here before it runs the handlers of that event, so a handler asking about a
// key sees the keyboard as it stood at its own event, never a later one.
//
// Keys are named by virtual-key codes: letters by their upper-case code (F = 70, D = 68, S = 83,
// J = 74, K = 75, L = 76), digits by theirs (48 to 57), Backspace 8, Enter 13, Shift 16, Ctrl 17,
// Alt 18, Escape 27, Space 32, Left 37, Up 38, Right 39, Down 40, F1 112 to F12 123.

namespace zov {

namespace vk {
constexpr int backspace = 8;
constexpr int enter = 13;
constexpr int shift = 16;
constexpr int control = 17;
constexpr int alt = 18;
constexpr int escape = 27;
constexpr int space = 32;
constexpr int left = 37;
constexpr int up = 38;
constexpr int right = 39;
constexpr int down = 40;
constexpr int f4 = 115;
constexpr int f6 = 117;
constexpr int f7 = 118;
constexpr int f8 = 119;
} // namespace vk

// True while `virtualkey` is down. Codes outside 0 to 255 are never down.
bool keydown(int virtualkey);
// How many times `virtualkey` has gone down (a held key's repeats do not count), so that one who
// looks now and then sees a key pressed and released between two looks.
unsigned keypresses(int virtualkey);
// Records a press (`down` true) or a release; codes outside 0 to 255 are ignored.
void setkeydown(int virtualkey, bool down);
// Marks every key up, as when the window loses the keyboard and its releases go elsewhere.
void releaseallkeys();

} // namespace zov
