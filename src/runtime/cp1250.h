#pragma once
// Windows-1250, the code page of every text inside the terminal, and its conversion to and from
// Unicode for the window system, the speech engines and the tests. The table is fixed and our
// own, so the conversion does not depend on the locale or on the library's converter.
#include "runtime/ansi.h"

#include <string>
#include <string_view>

namespace zov {

// The character of one byte. The five bytes that the code page leaves undefined (0x81, 0x83,
// 0x88, 0x90, 0x98) give the C1 control with the same number, so every byte survives a round
// trip through Unicode.
char16_t unicodefromansi(unsigned char byte);

// The byte of a character, or -1 when the code page has none for it. The exact reverse of
// unicodefromansi: every byte has one character and every such character one byte.
int ansifromunicode(char32_t codepoint);

// The bytes as UTF-8.
std::string ansitoutf8(const ansistring& text);

// UTF-8 as bytes. A character without a byte, and each malformed UTF-8 sequence, becomes '?'.
ansistring utf8toansi(std::string_view text);

} // namespace zov
