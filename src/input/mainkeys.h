#pragma once
// The main window's key handling: turns key events into the text that getkey() takes from
// keybuffer. Printable keys arrive when released (as typed, or as a braille chord's translation);
// control, function and arrow keys put fixed codes there when pressed. Every key press silences
// speech and ends a sounding SOUND.
#include "runtime/ansi.h"

namespace zov {

// Modifier keys held with a key event.
enum shiftflags : unsigned { shiftheld = 1, altheld = 2, ctrlheld = 4 };

// What the window must do after a key-down event.
enum class keyaction { none, showvirtualscreen, endprocess };

// True once Program > Start has run; only then do Up and Down open the virtual screen.
extern bool programstarted;
// The character of the last character event, or the chord's translation in braille mode.
extern ansistring pendingchar;

// Key down. The key state (keystate.h) must already hold this key as down.
// endprocess: Alt+F4; the window saves the memory image, frees the sound device and ends.
// showvirtualscreen: Up or Down alone after the first run; keybuffer holds its code.
keyaction FormKeyDown(int key, unsigned shift);
// Character event: `key` is the character the keyboard layout produced.
void FormKeyPress(char key);
// Key up. The key state must already hold this key as up.
void FormKeyUp(int key, unsigned shift);

// The arrow code for the arrows, Shift and Space as they are now: 0x81 to 0xBF.
unsigned char arrowcode(bool withshift);

// Settings > Braille keyboard: plays the rising pair when switching on and the falling pair when
// switching off, stores the mode and returns the new check state.
bool braillekeyboardtoggle(bool checked);

} // namespace zov
