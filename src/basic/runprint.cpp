// PRINT, PRINT USING, WRITE and LOCATE on the screen and into files. The classic dialect writes
// on the screen as GW-BASIC does (14-column zones, an item that does not fit starts the next line,
// no pause marks); the terminal's own goes through the runtime's printstring and printnumber.
#include "basic/machine.h"
#include "basic/printusing.h"
#include "runtime/screen.h"
#include "speech/speaking.h"

#include <algorithm>

namespace zov::basic::running {

template <bool classic> void machine<classic>::classicwrite(const ansistring& value) {
    if (value.empty())
        return;
    printmode = 1;
    writescreen(value);
    if (value.find_first_not_of(' ') != ansistring::npos)
        speaktext(value);
    if (screencursor.column() >= screencolumns)
        newline();
}

template <bool classic> void machine<classic>::newline() {
    printmode = 0;
    writescreen({});
}

template <bool classic> void machine<classic>::moveto(int column) {
    const int from = screencursor.column();
    if (column > from)
        classicwrite(ansistring(static_cast<size_t>(column - from), ' '));
}

template <bool classic> void machine<classic>::classicitem(const ansistring& value) {
    if (screencursor.column() > 0 &&
        screencursor.column() + value.size() > static_cast<size_t>(screencolumns))
        newline();
    classicwrite(value);
}

template <bool classic> void machine<classic>::nextzone() {
    const int zone = screencursor.column() / 14 + 1;
    if (zone >= screencolumns / 14)
        newline();
    else
        moveto(zone * 14);
}

template <bool classic> void machine<classic>::print(const statement& s) {
    if constexpr (classic) {
        classicprint(s);
    } else {
        if (s.items.empty()) {
            printstring({}, 0);
            return;
        }
        for (const printitem& item : s.items) {
            if (istext(item.value.kind))
                printstring(text(item.value), item.mode);
            else
                printnumber(item.mode, number(item.value));
        }
    }
}

template <bool classic> void machine<classic>::classicprint(const statement& s) {
    if (s.items.empty()) {
        newline();
        return;
    }
    for (const printitem& item : s.items) {
        if (item.what == printitem::tab) {
            long column = wholeof(number(item.value));
            if (column < 1 || column > 255)
                column = 1;
            column = (column - 1) % screencolumns;
            if (screencursor.column() > column)
                newline();
            moveto(static_cast<int>(column));
        } else if (item.what == printitem::spc) {
            const long blanks = wholeof(number(item.value));
            if (blanks < -32768 || blanks > 32767)
                raise(failure::illegalfunctioncall);
            if (blanks > 0)
                classicwrite(ansistring(static_cast<size_t>(blanks % screencolumns), ' '));
        } else if (istext(item.value.kind)) {
            classicitem(text(item.value));
        } else if constexpr (classic) {
            classicitem(printtext(number(item.value)));
        }
        if (item.mode == 0)
            newline();
        else if (item.mode == 2)
            nextzone();
    }
}

template <bool classic> void machine<classic>::printusingstatement(const statement& s, int file) {
    const ansistring format = text(s.exprs[file >= 0 ? 1 : 0]);
    usingformatter formatter(format);
    ansistring line;
    for (const printitem& item : s.items) {
        ansistring piece;
        if (istext(item.value.kind))
            piece = formatter.next(usingvalue(std::string(text(item.value))));
        else if constexpr (classic)
            piece = formatter.next(usingvalue(number(item.value)));
        if (file >= 0)
            line += piece;
        else
            classicwrite(piece);
    }
    const bool ends = s.items.empty() || s.items.back().mode == 0;
    const ansistring rest = formatter.finish();
    if (file >= 0) {
        files_.write(file, line + rest + (ends ? filelineend : ""));
        return;
    }
    classicwrite(rest);
    if (ends)
        newline();
}

template <bool classic> void machine<classic>::printfile(const statement& s) {
    const int file = static_cast<int>(wholeof(number(s.exprs[0])));
    ansistring out;
    const auto column = [&] {
        const size_t end = out.rfind('\n');
        return static_cast<int>(end == ansistring::npos ? files_.column(file) + out.size()
                                                        : out.size() - end - 1);
    };
    for (const printitem& item : s.items) {
        if (item.what == printitem::tab) {
            const long target = (std::max(1L, wholeof(number(item.value))) - 1) % 255;
            if (column() > target)
                out += filelineend;
            out += ansistring(static_cast<size_t>(target - column()), ' ');
        } else if (item.what == printitem::spc) {
            out += ansistring(static_cast<size_t>(std::max(0L, wholeof(number(item.value)))), ' ');
        } else if (istext(item.value.kind)) {
            out += text(item.value);
        } else if constexpr (classic) {
            out += printtext(number(item.value));
        }
        if (item.mode == 0)
            out += filelineend;
        else if (item.mode == 2)
            out += ansistring(static_cast<size_t>(14 - column() % 14), ' ');
    }
    if (s.items.empty())
        out += filelineend;
    files_.write(file, out);
}

template <bool classic>
ansistring machine<classic>::writeitems(const std::vector<node>& values, size_t first) {
    ansistring out;
    for (size_t i = first; i < values.size(); ++i) {
        if (i > first)
            out += ',';
        if (istext(values[i].kind))
            out += '"' + text(values[i]) + '"';
        else if constexpr (classic)
            out += numbertext(number(values[i]));
    }
    return out;
}

template <bool classic> void machine<classic>::locate(const statement& s) {
    const auto given = [](const node& n) { return !(n.kind == op::fail && n.slot == -1); };
    if (s.exprs.size() > 0 && given(s.exprs[0])) {
        const long row = wholeof(number(s.exprs[0]));
        if (row < 1 || row > screenrows)
            raise(failure::illegalfunctioncall);
        screencursor.setrow(static_cast<std::uint8_t>(row - 1));
    }
    if (s.exprs.size() > 1 && given(s.exprs[1])) {
        const long column = wholeof(number(s.exprs[1]));
        if (column < 1 || column > screencolumns)
            raise(failure::illegalfunctioncall);
        screencursor.setcolumn(static_cast<std::uint8_t>(column - 1));
    }
    for (size_t i = 2; i < s.exprs.size(); ++i)
        if (given(s.exprs[i]))
            wholeof(number(s.exprs[i])); // the cursor's shape means nothing here
}

template <bool classic> void machine<classic>::writefile(const statement& s) {
    const int file = static_cast<int>(wholeof(number(s.exprs[0])));
    files_.write(file, writeitems(s.exprs, 1) + filelineend);
}

template <bool classic> void machine<classic>::commandline(const ansistring& line) {
    if (!options_->ownline) {
        classicwrite(line);
        newline();
        return;
    }
    if (screencursor.column() > 0)
        newline();
    options_->ownline(line);
    if (line.find_first_not_of(' ') != ansistring::npos)
        speaktext(line);
}

// The members of this file, made for both dialects.
#define ZOV_MEMBERS(classic)                                                                       \
    template void machine<classic>::classicwrite(const ansistring&);                               \
    template void machine<classic>::newline();                                                     \
    template void machine<classic>::moveto(int);                                                   \
    template void machine<classic>::classicitem(const ansistring&);                                \
    template void machine<classic>::nextzone();                                                    \
    template void machine<classic>::print(const statement&);                                       \
    template void machine<classic>::classicprint(const statement&);                                \
    template void machine<classic>::printusingstatement(const statement&, int);                    \
    template void machine<classic>::printfile(const statement&);                                   \
    template ansistring machine<classic>::writeitems(const std::vector<node>&, size_t);            \
    template void machine<classic>::locate(const statement&);                                      \
    template void machine<classic>::writefile(const statement&);                                   \
    template void machine<classic>::commandline(const ansistring&);
ZOV_MEMBERS(true)
ZOV_MEMBERS(false)

} // namespace zov::basic::running
