#pragma once
// What the speaking routines say as the echo of a typed character. The key-file loader
// (input/keyfile.h) fills the table; speakchar reads it.
#include "runtime/ansi.h"

#include <array>

namespace zov {

// One line of the key file: a character code and the text spoken when it is typed (empty: the
// character is not spoken).
struct echokeytype {
    unsigned char key = 0;
    ansistring echo;
};

// Filled by loadkeyfile() from entry 0 upward, in the order of the file. Entries no line filled
// keep key 0 and an empty echo. speakchar takes the first entry whose key is the character.
extern std::array<echokeytype, 256> echotable;

} // namespace zov
