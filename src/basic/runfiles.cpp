// The file statements: OPEN and CLOSE; KILL and NAME go straight to the file table (files.h).
// PRINT # and WRITE # are in runprint.cpp, INPUT # and LINE INPUT # in runinput.cpp.
#include "basic/machine.h"

namespace zov::basic::running {

template <bool classic> void machine<classic>::open(const statement& s) {
    const ansistring name = text(s.exprs[0]);
    const int file = static_cast<int>(wholeof(number(s.exprs[1])));
    files_.open(name, static_cast<filemode>(s.slot), file);
}

template <bool classic> void machine<classic>::close(const statement& s) {
    if (s.exprs.empty())
        files_.closeall();
    for (const node& n : s.exprs)
        files_.close(static_cast<int>(wholeof(number(n))));
}

// The members of this file, made for both dialects.
#define ZOV_MEMBERS(classic)                                                                       \
    template void machine<classic>::open(const statement&);                                        \
    template void machine<classic>::close(const statement&);
ZOV_MEMBERS(true)
ZOV_MEMBERS(false)

} // namespace zov::basic::running
