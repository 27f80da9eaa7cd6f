/*
 * Answers each question by walking the text from its start and keeps no index of lines, so nothing
 * has to be refreshed when the text changes between calls. A break is a CR directly followed by LF
 * throughout; a lone CR or LF counts as an ordinary character. Columns are built from lineof and
 * linestart, which must therefore agree on what a break is.
 */
#include "review/wordreview.h"

#include <algorithm>

namespace zov {

ansistring wordseparators = "\r ,";

namespace {

constexpr char cr = '\r';
constexpr char lf = '\n';

bool isbreakat(const ansistring& text, std::size_t position) {
    // Adding to the position, not subtracting from the size, keeps the test right for an empty
    // text, where size() - 1 would wrap around.
    return position + 1 < text.size() && text[position] == cr && text[position + 1] == lf;
}

// Where line `line` starts, or npos when the text has fewer breaks than that.
std::size_t linestart(const ansistring& text, int line) {
    std::size_t start = 0;
    for (int found = 0; found < line; ++found) {
        const std::size_t next = text.find("\r\n", start);
        if (next == ansistring::npos)
            return ansistring::npos;
        start = next + 2;
    }
    return start;
}

} // namespace

ansistring wordat(const ansistring& text, std::size_t position) {
    if (position >= text.size())
        return {};
    const std::size_t end = text.find_first_of(wordseparators, position);
    return text.substr(position, end == ansistring::npos ? ansistring::npos : end - position);
}

int linecount(const ansistring& text) {
    int breaks = 0;
    std::size_t lastend = 0;
    for (std::size_t p = 0; p < text.size(); ++p) {
        if (isbreakat(text, p)) {
            ++breaks;
            lastend = p + 2;
            ++p;
        }
    }
    // Text after the last break is one more line: "a\r\nb" gives 1 + 1 = 2, "a\r\n" gives 1, an
    // empty text 0.
    return breaks + (lastend < text.size() ? 1 : 0);
}

int lineof(const ansistring& text, std::size_t position) {
    int line = 0;
    const std::size_t end = std::min(position, text.size());
    for (std::size_t p = 0; p + 2 <= end; ++p) {
        if (isbreakat(text, p)) {
            ++line;
            ++p;
        }
    }
    return line;
}

ansistring linetext(const ansistring& text, int line) {
    // Without this test a negative line would give the first line, since linestart's loop would
    // not run.
    if (line < 0)
        return {};
    const std::size_t start = linestart(text, line);
    if (start == ansistring::npos || start >= text.size())
        return {};
    const std::size_t end = text.find("\r\n", start);
    return text.substr(start, end == ansistring::npos ? ansistring::npos : end - start);
}

int columnof(const ansistring& text, std::size_t position) {
    position = std::min(position, text.size());
    // lineof counts only breaks that end by the position, so the start exists and never exceeds
    // it. In "ab\r\ncd" position 5 gives start 4, column 2.
    const std::size_t start = linestart(text, lineof(text, position));
    return static_cast<int>(position - start) + 1;
}

std::size_t positionfromview(const ansistring& text, std::size_t viewposition) {
    std::size_t view = 0;
    std::size_t p = 0;
    while (p < text.size() && view < viewposition) {
        // In "ab\r\ncd" view position 3 takes the steps 1, 1, 2 and ends at 4, the "c".
        p += isbreakat(text, p) ? 2 : 1;
        ++view;
    }
    return p;
}

std::size_t viewfromposition(const ansistring& text, std::size_t position) {
    std::size_t view = 0;
    std::size_t p = 0;
    const std::size_t end = std::min(position, text.size());
    while (p < end) {
        p += isbreakat(text, p) ? 2 : 1;
        ++view;
    }
    // Past a break's CR only: the view has one character for both.
    return p > end ? view - 1 : view;
}

bool edgesignal(bool atedge, bool& edgeflag) {
    if (!atedge) {
        edgeflag = false;
        return false;
    }
    if (edgeflag)
        return true;
    // The flag stays set while moves remain at the edge, so every move after the first one there
    // signals.
    edgeflag = true;
    return false;
}

} // namespace zov
