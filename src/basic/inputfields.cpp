#include "basic/inputfields.h"

#include "basic/val.h"

namespace zov::basic {

namespace {

bool isinputblank(char c) {
    return c == ' ' || c == '\0' || c == '\n';
}

// The longest item GW-BASIC reads.
constexpr std::size_t maxitem = 255;

struct itemreader {
    std::string_view text;
    std::size_t pos = 0;
    bool atend() const { return pos >= text.size(); }
    char take() { return atend() ? '\0' : text[pos++]; }
    char peek() const { return atend() ? '\0' : text[pos]; }
};

// One item: the word and the character that ended it ('\0' at the end of the text). Blanks
// between items are skipped; a text may be quoted; a number drops every blank; with
// `blankends` a blank also ends a number.
struct rawitem {
    std::string word;
    bool quoted = false;
    char separator = '\0';
    bool ended = false; // the text ran out
};

rawitem readitem(itemreader& in, fieldwant want, bool blankends) {
    rawitem item;
    while (!in.atend() && isinputblank(in.peek()))
        in.take();
    if (in.atend()) {
        item.ended = true;
        return item;
    }
    char c = in.take();
    bool more = true;
    item.quoted = c == '"' && want == fieldwant::text;
    if (item.quoted) {
        more = !in.atend();
        c = in.take();
    }
    std::string blanks;
    while (more) {
        if (!item.quoted && (c == ',' || c == '\r'))
            break;
        if (want == fieldwant::number && blankends && c == ' ')
            break;
        if (c == '"' && item.quoted)
            break;
        if (c == '\0') {
            // dropped, even inside quotes
        } else if (!item.quoted && isinputblank(c)) {
            if (want == fieldwant::text)
                blanks += c;
        } else {
            item.word += blanks;
            item.word += c;
            blanks.clear();
        }
        if (item.word.size() + blanks.size() >= maxitem)
            break;
        if (in.atend()) {
            c = '\0';
            break;
        }
        c = in.take();
    }
    // After a closing quote or a blank, blanks up to a comma belong to the separator.
    if (c == ' ' || c == '\n' || (item.quoted && c == '"')) {
        while (!in.atend() && in.peek() == ' ')
            in.take();
        if (in.atend())
            c = '\0';
        else if (in.peek() == ',' || in.peek() == '\r')
            c = in.take();
    }
    item.separator = c;
    return item;
}

} // namespace

std::optional<inputanswer> readinputanswer(std::string_view answer,
                                           const std::vector<fieldwant>& wants) {
    inputanswer out;
    itemreader in{answer, 0};
    bool redo = false;
    for (std::size_t i = 0; i < wants.size(); ++i) {
        const rawitem item = readitem(in, wants[i], false);
        const bool lastitem = i + 1 == wants.size();
        // Too few items: an earlier one ran to the end; too many: the last did not.
        if (lastitem ? item.separator != '\0' : item.separator == '\0')
            redo = true;
        if (wants[i] == fieldwant::text) {
            out.values.emplace_back(item.word);
            continue;
        }
        try {
            out.values.emplace_back(readnumbertext(item.word, true));
        } catch (const gwerror& error) {
            if (error.soft()) {
                out.overflowed = true;
                out.values.emplace_back(error.result());
            } else {
                redo = true;
            }
        }
    }
    if (redo)
        return std::nullopt;
    return out;
}

dataitem readdataitem(std::string_view text, std::size_t pos, fieldwant want, bool blankends) {
    itemreader in{text, pos};
    const rawitem item = readitem(in, want, blankends);
    dataitem out;
    out.text = item.word;
    out.quoted = item.quoted;
    out.next = in.pos;
    out.last = item.separator != ',';
    return out;
}

gwnumber dataitemnumber(std::string_view item, bool whole) {
    return readnumbertext(item, whole);
}

} // namespace zov::basic
