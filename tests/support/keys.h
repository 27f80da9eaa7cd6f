#pragma once
// Key strokes for the windows under test, written as "Down Ctrl+Right Alt+Up F2 a".
#include <QWidget>
#include <string>

namespace reviewtest {

// Presses and releases each stroke of `strokes` (separated by blanks) on `widget`: named keys
// (Up, Down, Left, Right, Home, End, Backspace, Delete, Enter, Esc, Tab, F2, F4, Space, Slash),
// single letters, with Ctrl+, Alt+ and Shift+ in front.
void type(QWidget* widget, const std::string& strokes);

// Only the press or only the release of one stroke (letters carry their character on press).
void press(QWidget* widget, const std::string& stroke, bool autorepeat = false);
void release(QWidget* widget, const std::string& stroke, bool autorepeat = false);

} // namespace reviewtest
