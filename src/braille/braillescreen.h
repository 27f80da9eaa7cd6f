#pragma once
// The terminal on a braille display: the line the user is at, with the cursor in dots 7 and 8.
// While a program runs that is the screen line where the last printed text ended (the caret a
// screen reader is given), and the display's line keys move over the other screen lines; the review
// window and the input dialog show their own line while they are open. The display is taken only
// while one of the terminal's windows has the keyboard, and given back when the focus leaves, so a
// screen reader that also writes to the display keeps it in other programs. Everything here runs on
// the main thread; the engine's reports arrive through loop().post.
#include "braille/brailledisplay.h"
#include "runtime/ansi.h"

#include <functional>
#include <memory>

namespace zov {

// Settings > Braille display (settings key "display" of section "braille", default true).
extern bool brailledisplayon;

// The engine to use (nullptr: none). The terminal takes the display through it when it is on and
// one of its windows has the keyboard.
void setbrailledisplay(std::unique_ptr<brailledisplay> engine);
// Settings > Braille display turned on or off: takes or gives back the display and closes the
// connection when off.
void setbrailledisplayon(bool on);
// One of the terminal's windows has the keyboard (true), or none has (false).
void braillefocus(bool ours);

// The screen changed (runtime/screen.h): the display follows where the last text ended.
void brailleshowscreen();
// The review window's reviewed line or the input dialog's text, with the caret (-1: none); shown
// until brailleshowscreen() after the window closed. `linemove`, when given, is what the display's
// line keys do meanwhile (-1 up, +1 down); without it they do nothing.
void brailleshowline(const ansistring& line, int cursor,
                     std::function<void(int step)> linemove = nullptr);
// Back to the screen when such a window closes.
void brailleshowscreenagain();

// What the display shows now (its window of cells and the cursor cell), for tests.
struct brailleshown {
    ansistring cells;
    int cursor = -1;
};
brailleshown brailleshowing();

} // namespace zov
