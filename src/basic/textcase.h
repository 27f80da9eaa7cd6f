#pragma once
// Upper and lower case in Windows-1250 for UCASE$ and LCASE$: ASCII, and the accented letters
// whose pairs lie 16 or 32 bytes apart; and ASCII capitals for reading program text.

namespace zov::basic {

unsigned char uppercase(unsigned char c);
unsigned char lowercase(unsigned char c);

// An ASCII letter in capitals, any other byte as it is: how keywords, names, numbers' exponents
// and PLAY's commands are read, whatever the locale.
inline char asciiupper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

} // namespace zov::basic
