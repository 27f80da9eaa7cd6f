#pragma once
// Qt key events as the terminal's key handling knows them: virtual-key codes (letters by their
// letter, named keys by name, punctuation by its key on the keyboard) and modifier flags.
#include <QKeyEvent>
#include <memory>

namespace zov {

// The virtual-key code of the event's key, 0 when it has none.
int virtualkeyof(const QKeyEvent& event);
// shiftflags (input/mainkeys.h) of the event's modifiers.
unsigned shiftof(Qt::KeyboardModifiers modifiers);
// The character the event's key types, as a character event would bring it: the event's text,
// except for Delete, which types nothing although Qt gives it the text DEL (0x7F).
QString typedtext(const QKeyEvent& event);
// Ctrl+Break (Ctrl+Pause; some keyboards send Cancel): stop the running program.
bool isbreakkey(const QKeyEvent& event);
// Alt+F4: end the application.
bool isclosekey(const QKeyEvent& event);
// A copy of a key press or release to send or post again later: the same key, text, modifiers,
// native codes, repeat and time (a key's repeat is known by its time), not marked spontaneous.
std::unique_ptr<QKeyEvent> keycopy(const QKeyEvent& event);

} // namespace zov
