#pragma once
// GW-BASIC's keys as its event trapping and INKEY$ see them: a key is its scan code with the
// shift flags held, the function keys F1 to F10 are keys 1 to 10 of ON KEY and the arrows Up,
// Left, Right and Down keys 11 to 14. Here are the terminal's keys read as such keys (the
// window's key codes, the console's characters and its terminal's escape sequences), the
// INKEY$ text of each, and the function keys' texts that KEY n, "text" changes.
#include "runtime/ansi.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zov::basic {

struct gwkey {
    std::uint8_t flags = 0;    // KEY n's first byte: 1 to 3 Shift, 4 Ctrl, 8 Alt, &H80 extended
    std::uint8_t scancode = 0; // 0: no key
    bool operator==(const gwkey& other) const {
        return flags == other.flags && scancode == other.scancode;
    }
};

constexpr std::uint8_t shiftflag = 1, ctrlflag = 4;
constexpr std::uint8_t scanf1 = 59, scanup = 72, scanleft = 75, scanright = 77, scandown = 80;

// The key a text of one key gives: a character (a capital with Shift, a control code with
// Ctrl), GW-BASIC's two-byte code of an extended key (CHR$(0) and its scan code), or the
// terminal's arrow codes (0x81 Up, 0x82 Down, 0x84 Left, 0x88 Right). No key for anything else.
gwkey keyoftext(const ansistring& text);

// Key number 1 to 14 of ON KEY for a function key or an arrow, 0 for any other key.
int fixedkeynumber(const gwkey& key);

// The text INKEY$ gives in the classic dialect for a key the terminal's window gives: its
// arrow codes become GW-BASIC's two-byte codes; anything else stays as it is.
ansistring classickeytext(const ansistring& text);

// The escape sequence of a terminal's function key or arrow at the start of `bytes` (ESC O P,
// ESC [ 1 5 ~, ESC [ A ...): its length and, in `key`, GW-BASIC's two-byte code for it. 0 when
// the bytes are no such sequence; -1 when they may still become one once more bytes come.
int escapesequence(std::string_view bytes, ansistring& key);

// The function keys' texts at start (F1 "LIST ", F2 "RUN" and Enter ...), which INKEY$ gives
// one character at a time for a function key whose trap does not take it.
std::array<ansistring, 10> defaultsoftkeys();

} // namespace zov::basic
