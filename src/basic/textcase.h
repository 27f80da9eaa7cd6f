#pragma once
// Upper and lower case in Windows-1250 for UCASE$ and LCASE$: ASCII, and the accented letters
// whose pairs lie 16 or 32 bytes apart.

namespace zov::basic {

unsigned char uppercase(unsigned char c);
unsigned char lowercase(unsigned char c);

} // namespace zov::basic
