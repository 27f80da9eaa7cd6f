// PRINT, PRINT USING, WRITE and LOCATE on the screen and into files. The classic dialect writes
// on the screen as GW-BASIC does (14-column zones, an item that does not fit starts the next line,
// no pause marks); the terminal's own goes through the runtime's printstring and printnumber.
#include "basic/machine.h"
#include "basic/printusing.h"
#include "runtime/screen.h"
#include "runtime/services.h"
#include "speech/speaking.h"

#include <algorithm>

namespace zov::basic::running {

namespace {

// The control characters GW-BASIC's screen acts on when they are printed.
bool isscreencode(char c) {
    switch (c) {
    case 7:  // beep
    case 9:  // tab
    case 10: // line feed
    case 11: // home
    case 12: // form feed: clear
    case 13: // carriage return
    case 28: // right
    case 29: // left
    case 30: // up
    case 31: // down
        return true;
    default:
        return false;
    }
}

} // namespace

template <bool classic> void machine<classic>::classicwrite(const ansistring& value) {
    if (value.empty())
        return;
    size_t start = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        if (!isscreencode(value[i]))
            continue;
        if (i > start)
            plainwrite(value.substr(start, i - start));
        screencode(value[i]);
        start = i + 1;
    }
    if (start == 0)
        plainwrite(value);
    else if (start < value.size())
        plainwrite(value.substr(start));
}

template <bool classic> void machine<classic>::plainwrite(const ansistring& value) {
    printmode = 1;
    writescreen(value);
    if (value.find_first_not_of(' ') != ansistring::npos)
        speaktext(value);
    if (screencursor.column() >= screencolumns)
        newline();
}

template <bool classic> void machine<classic>::screencode(char code) {
    const int row = screencursor.row(), column = screencursor.column();
    const int first = firstscrollrow(), last = lastscrollrow();
    const auto place = [](int r, int c) {
        screencursor.setrow(static_cast<std::uint8_t>(r));
        screencursor.setcolumn(static_cast<std::uint8_t>(c));
    };
    switch (code) {
    case 7:
        beep();
        return;
    case 9:
        // To the next multiple of 8 columns, or the next line past the last.
        if ((column / 8 + 1) * 8 >= screencolumns)
            newline();
        else
            moveto((column / 8 + 1) * 8);
        return;
    case 10:
    case 13:
        newline();
        return;
    case 11:
        place(first, 0);
        return;
    case 12:
        blankscrollrows();
        return;
    case 28:
        // Past the last column to the next row; not past the last row.
        if (column + 1 < screencolumns)
            place(row, column + 1);
        else if (row < last)
            place(row + 1, 0);
        return;
    case 29:
        if (column > 0)
            place(row, column - 1);
        else if (row > first)
            place(row - 1, screencolumns - 1);
        return;
    case 30:
        if (row > first)
            place(row - 1, column);
        return;
    case 31:
        if (row < last)
            place(row + 1, column);
        return;
    default:
        return;
    }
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
        writetofile(file, line + rest + (ends ? filelineend : ""));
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
    writetofile(file, out);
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
        // Inside VIEW PRINT's rows.
        if (row < firstscrollrow() + 1 || row > lastscrollrow() + 1)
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

template <bool classic> void machine<classic>::viewprint(const statement& s) {
    if (s.exprs.empty()) {
        setscrollrows(0, screenrows - 1);
        return;
    }
    const long top = wholeof(number(s.exprs[0]));
    const long bottom = wholeof(number(s.exprs[1]));
    if (top < 1 || bottom < top || bottom > screenrows)
        raise(failure::illegalfunctioncall);
    setscrollrows(static_cast<int>(top - 1), static_cast<int>(bottom - 1));
    screencursor.setrow(static_cast<std::uint8_t>(top - 1));
    screencursor.setcolumn(0);
}

template <bool classic> void machine<classic>::cls(const statement& s) {
    const long which = s.exprs.empty() ? 2 : wholeof(number(s.exprs[0]));
    if (which < 0 || which > 2)
        raise(failure::illegalfunctioncall);
    if (which == 0) {
        // The whole screen, the viewport kept, the cursor at its top.
        const int first = firstscrollrow(), last = lastscrollrow();
        blankscreen();
        setscrollrows(first, last);
        screencursor.setrow(static_cast<std::uint8_t>(first));
        return;
    }
    blankscrollrows();
}

template <bool classic> void machine<classic>::screenmode(const statement& s) {
    const auto given = [&](size_t i) {
        return i < s.exprs.size() && !(s.exprs[i].kind == op::fail && s.exprs[i].slot == -1);
    };
    const auto value = [&](size_t i, long highest) {
        const long v = wholeof(number(s.exprs[i]));
        if (v < 0 || v > highest)
            raise(failure::illegalfunctioncall);
        return v;
    };
    // Only the text mode: the graphics modes are refused when the line is read, unless given
    // by an expression.
    if (given(0) && value(0, 255) != 0)
        raise(failure::illegalfunctioncall);
    const bool burst = given(1) && value(1, 255) != 0;
    for (size_t i = 2; i < 4; ++i)
        if (given(i))
            value(i, 7);
    if (burst != colourburst_) {
        colourburst_ = burst;
        blankscreen();
    }
}

template <bool classic> void machine<classic>::writefile(const statement& s) {
    const int file = static_cast<int>(wholeof(number(s.exprs[0])));
    writetofile(file, writeitems(s.exprs, 1) + filelineend);
}

template <bool classic> void machine<classic>::writetofile(int file, const ansistring& text) {
    try {
        files_.write(file, text);
    } catch (...) {
        // A random file's buffer keeps what went in before it was full.
        if (!fields_.empty())
            refreshfields(file);
        throw;
    }
    if (!fields_.empty())
        refreshfields(file);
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
    template void machine<classic>::plainwrite(const ansistring&);                                 \
    template void machine<classic>::screencode(char);                                              \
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
    template void machine<classic>::viewprint(const statement&);                                   \
    template void machine<classic>::cls(const statement&);                                         \
    template void machine<classic>::screenmode(const statement&);                                  \
    template void machine<classic>::writefile(const statement&);                                   \
    template void machine<classic>::writetofile(int, const ansistring&);                           \
    template void machine<classic>::commandline(const ansistring&);
ZOV_MEMBERS(true)
ZOV_MEMBERS(false)

} // namespace zov::basic::running
