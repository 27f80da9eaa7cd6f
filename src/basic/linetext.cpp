#include "basic/linetext.h"

#include "basic/numberformat.h"
#include "basic/numbers.h"
#include "basic/reservedwords.h"
#include "basic/textcase.h"
#include "basic/val.h"

#include <initializer_list>
#include <string_view>

namespace zov::basic {
namespace {

bool isletter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isdigit(char c) {
    return c >= '0' && c <= '9';
}

// The words after which GW-BASIC's tokeniser reads a number as a line number.
bool takeslinenumber(std::string_view word) {
    for (const std::string_view taking : {"GOTO", "GOSUB", "THEN", "ELSE", "RESTORE", "RESUME",
                                          "RUN", "RETURN", "LIST", "LLIST", "DELETE", "EDIT",
                                          "RENUM", "AUTO"})
        if (word == taking)
            return true;
    return false;
}

// The words whose line numbers form a range: LIST 10-50.
bool takesrange(std::string_view word) {
    return word == "LIST" || word == "LLIST" || word == "DELETE";
}

// The reader's state between pieces.
struct reading {
    bool lineexpected = false; // after a word that takes line numbers, or their "," or "-"
    bool range = false;        // ... one that takes a range
    bool afterline = false;    // after a line number, where "," goes on to the next
    int erl = 0;               // 1 after ERL, 2 after ERL and a comparison
};

// The line number at `p` when it is one (at most 65529), with the position after it.
bool readlinenumber(const ansistring& text, size_t& p, int& line) {
    size_t end = p;
    long value = 0;
    while (end < text.size() && isdigit(text[end]) && value <= 65529)
        value = value * 10 + (text[end++] - '0');
    if (value > 65529 || (end < text.size() && (isdigit(text[end]) || text[end] == '.')))
        return false;
    line = static_cast<int>(value);
    p = end;
    return true;
}

// Whether the last words before (blanks between them) are `words`.
bool lastwords(const std::vector<linepiece>& pieces, std::initializer_list<const char*> words) {
    size_t at = pieces.size();
    for (auto word = std::rbegin(words); word != std::rend(words); ++word) {
        while (at > 0 && pieces[at - 1].what == linepiece::verbatim &&
               pieces[at - 1].text.find_first_not_of(' ') == ansistring::npos)
            --at;
        if (at == 0 || pieces[at - 1].what != linepiece::word || pieces[at - 1].text != *word)
            return false;
        --at;
    }
    return true;
}

} // namespace

std::vector<linepiece> splitline(const ansistring& text) {
    std::vector<linepiece> pieces;
    reading state;
    const auto add = [&](linepiece::kind what, ansistring piece, int line = 0) {
        if (what == linepiece::verbatim && !pieces.empty() &&
            pieces.back().what == linepiece::verbatim)
            pieces.back().text += piece;
        else
            pieces.push_back({what, std::move(piece), line});
    };
    const size_t n = text.size();
    size_t p = 0;
    while (p < n) {
        const char c = text[p];
        if (c == '"') {
            const size_t close = text.find('"', p + 1);
            const size_t end = close == ansistring::npos ? n : close + 1;
            add(linepiece::verbatim, text.substr(p, end - p));
            p = end;
            state = {};
        } else if (c == '\'') {
            add(linepiece::verbatim, text.substr(p));
            break;
        } else if (c == '?') {
            add(linepiece::word, p + 1 < n && text[p + 1] == ' ' ? "PRINT" : "PRINT ");
            ++p;
            state = {};
        } else if (isletter(c)) {
            // "GO TO" and "GO SUB" written apart are one word.
            std::string word;
            if (asciiupper(c) == 'G' && p + 1 < n && asciiupper(text[p + 1]) == 'O' && p + 2 < n &&
                text[p + 2] == ' ') {
                size_t q = p + 2;
                while (q < n && text[q] == ' ')
                    ++q;
                const std::string_view rest = std::string_view(text).substr(q);
                if (reservedwordat(rest) == "TO") {
                    word = "GOTO";
                    p = q + 2;
                } else if (rest.size() >= 3 && asciiupper(rest[0]) == 'S' && asciiupper(rest[1]) == 'U' &&
                           asciiupper(rest[2]) == 'B') {
                    word = "GOSUB";
                    p = q + 3;
                }
            }
            if (word.empty()) {
                word = reservedwordat(std::string_view(text).substr(p));
                p += word.size();
            }
            if (word.empty()) {
                ansistring name;
                while (p < n && (isletter(text[p]) || isdigit(text[p]) || text[p] == '.'))
                    name += asciiupper(text[p++]);
                if (p < n && (text[p] == '$' || text[p] == '%' || text[p] == '!' || text[p] == '#'))
                    name += text[p++];
                add(linepiece::name, name);
                state = {};
                continue;
            }
            add(linepiece::word, word);
            state = {};
            if (word == "REM") {
                add(linepiece::verbatim, text.substr(p));
                break;
            }
            if (word == "DATA") {
                // The items up to the ":" that ends the statement, quotes kept whole.
                size_t end = p;
                bool quoted = false;
                while (end < n && (quoted || text[end] != ':')) {
                    if (text[end] == '"')
                        quoted = !quoted;
                    ++end;
                }
                add(linepiece::verbatim, text.substr(p, end - p));
                p = end;
                continue;
            }
            state.lineexpected = takeslinenumber(word);
            state.range = takesrange(word);
            state.erl = word == "ERL" ? 1 : 0;
        } else if (int line = 0; isdigit(c) && (state.lineexpected || state.erl == 2) &&
                                 readlinenumber(text, p, line)) {
            // ON ERROR GOTO 0 switches the handler off: it names no line.
            const bool handleroff = line == 0 && lastwords(pieces, {"ON", "ERROR", "GOTO"});
            add(handleroff ? linepiece::number : linepiece::linenumber, std::to_string(line), line);
            state.erl = 0;
            state.lineexpected = false;
            state.afterline = true;
        } else if (isdigit(c) || c == '&' || (c == '.' && p + 1 < n && isdigit(text[p + 1]))) {
            size_t length = 0;
            ansistring shown;
            try {
                // A listing keeps the blanks between digits that the reading skips.
                const numberliteral literal =
                    readnumberliteral(std::string_view(text).substr(0, text.find(' ', p)), p);
                length = literal.length;
                if (c == '&') {
                    // "&17" is octal, listed "&O17".
                    for (size_t i = p; i < p + length; ++i)
                        shown += asciiupper(text[i]);
                    if (shown.size() > 1 && shown[1] != 'H' && shown[1] != 'O')
                        shown.insert(1, "O");
                } else {
                    shown = numbertext(literal.value, true);
                }
            } catch (const gwerror&) {
                length = 0;
            }
            if (length == 0) {
                // Not a number after all (a lone "&", a value beyond the float range): as
                // written.
                length = 1;
                while (p + length < n && (isdigit(text[p + length]) || isletter(text[p + length])))
                    ++length;
                shown.clear();
                for (size_t i = p; i < p + length; ++i)
                    shown += asciiupper(text[i]);
            }
            add(linepiece::number, shown);
            p += length;
            state = {};
        } else {
            add(linepiece::verbatim, ansistring(1, c));
            ++p;
            if (c == ' ')
                continue;
            const bool inlines = state.lineexpected || state.afterline;
            if (inlines && (c == ',' || (c == '-' && state.range))) {
                // The next of a list (ON ... GOTO 10,20) or the end of a range (LIST 10-20).
                state.lineexpected = true;
                state.afterline = false;
            } else if ((c == '=' || c == '<' || c == '>') && state.erl >= 1)
                state.erl = 2;
            else
                state = {};
        }
    }
    return pieces;
}

ansistring joinpieces(const std::vector<linepiece>& pieces) {
    ansistring joined;
    for (const linepiece& piece : pieces)
        joined += piece.text;
    return joined;
}

ansistring listform(const ansistring& text) {
    return joinpieces(splitline(text));
}

ansistring changelinereferences(const ansistring& text, const std::function<void(int&)>& change) {
    std::vector<linepiece> pieces = splitline(text);
    for (linepiece& piece : pieces) {
        if (piece.what != linepiece::linenumber)
            continue;
        change(piece.line);
        piece.text = std::to_string(piece.line);
    }
    return joinpieces(pieces);
}

} // namespace zov::basic
