#include "runtime/screen.h"

#include "runtime/host.h"
#include "runtime/services.h"

#include <algorithm>

namespace zov {

tscrcursor screencursor;
std::uint8_t printmode = 0;

namespace {

std::array<ansistring, screenrows> lines;
std::function<void()> observer;
std::function<void(const ansistring&)> linefinished;
screenchange change;
int firstrow = 0, lastrow = screenrows - 1; // the rows that scroll
int scrolledrows = 0; // rows the last writescreen scrolled, in the scrolling rows

void padline(int row) {
    if (lines[row].size() < static_cast<size_t>(screencolumns))
        lines[row].resize(screencolumns, ' ');
}

void placetext(int row, int column, const ansistring& piece) {
    padline(row);
    lines[row].replace(static_cast<size_t>(column), piece.size(), piece);
}

void newline(int& row, int& column) {
    if (linefinished)
        linefinished(lines[row]);
    column = 0;
    ++row;
    if (row == lastrow + 1 || row > screenrows - 1) {
        ++scrolledrows;
        if (firstrow == 0 && lastrow == screenrows - 1)
            change.scrolledoff.push_back(lines.front());
        std::rotate(lines.begin() + firstrow, lines.begin() + firstrow + 1,
                    lines.begin() + lastrow + 1);
        lines[static_cast<size_t>(lastrow)].clear();
        row = std::min(row - 1, screenrows - 1);
    }
}

// Records where `text`, written from (startrow, startcolumn) before any scrolling, now lies.
void notewritten(const ansistring& text, int startrow, int startcolumn, int endrow, int endcolumn) {
    const int scrolled = scrolledrows;
    // Written at column 80, a text begins on the next row.
    if (startcolumn >= screencolumns && !text.empty()) {
        ++startrow;
        startcolumn = 0;
    }
    change.text = text;
    change.startrow = startrow - scrolled;
    change.startcolumn = startcolumn;
    change.endrow = endrow;
    change.endcolumn = endcolumn;
    // A text longer than the screen: keep the part from the top row on.
    while (change.startrow < 0) {
        const size_t lost = static_cast<size_t>(screencolumns - change.startcolumn);
        change.text.erase(0, std::min(lost, change.text.size()));
        change.startcolumn = 0;
        ++change.startrow;
    }
}

} // namespace

const std::array<ansistring, screenrows>& screenlines() {
    return lines;
}

const screenchange& lastscreenchange() {
    return change;
}

ansistring screentext(const ansistring& linebreak) {
    ansistring text;
    for (const auto& line : lines)
        text += line + linebreak;
    return text;
}

void blankscreen() {
    for (auto& line : lines)
        line.clear();
    firstrow = 0;
    lastrow = screenrows - 1;
    screencursor = tscrcursor{};
    change = screenchange{};
    change.blanked = true;
    if (observer)
        observer();
}

void writescreen(const ansistring& text) {
    int column = screencursor.column();
    int row = screencursor.row();
    change = screenchange{};
    scrolledrows = 0;
    const int startrow = row;
    const int startcolumn = column;
    ansistring rest = text;
    if (rest.size() + static_cast<size_t>(column) > static_cast<size_t>(screencolumns)) {
        do {
            const size_t piecelength = static_cast<size_t>(screencolumns - column);
            placetext(row, column, rest.substr(0, piecelength));
            rest.erase(0, piecelength);
            newline(row, column);
        } while (rest.size() > static_cast<size_t>(screencolumns));
    }
    placetext(row, column, rest);
    column += static_cast<int>(rest.size());
    const int textendrow = row;
    const int textendcolumn = column;
    const int scrolledbyend = scrolledrows;

    if (printmode == 0) {
        newline(row, column);
    } else if (printmode == 2) {
        if (column > 72) {
            newline(row, column);
        } else {
            const int remainder = column % 8;
            if (remainder == 1)
                column += 1;
            else if (remainder > 1)
                column += 8 - remainder;
        }
    }
    screencursor.setcolumn(static_cast<std::uint8_t>(column));
    screencursor.setrow(static_cast<std::uint8_t>(row));
    // The new line after the text may have scrolled the text up by one more row.
    const int scrolledafter = scrolledrows - scrolledbyend;
    notewritten(text, startrow, startcolumn, textendrow - scrolledafter, textendcolumn);
    if (observer)
        observer();
}

void resetscreen() {
    screencursor.setcolumn(0);
    firstrow = 0;
    lastrow = screenrows - 1;
    lastwaveset = 1;
    lastduration = 1;
}

void setscrollrows(int first, int last) {
    firstrow = std::clamp(first, 0, screenrows - 1);
    lastrow = std::clamp(last, firstrow, screenrows - 1);
}

int firstscrollrow() {
    return firstrow;
}

int lastscrollrow() {
    return lastrow;
}

void blankscrollrows() {
    for (int row = firstrow; row <= lastrow; ++row)
        lines[static_cast<size_t>(row)].clear();
    screencursor.setrow(static_cast<std::uint8_t>(firstrow));
    screencursor.setcolumn(0);
    change = screenchange{};
    change.blanked = true;
    if (observer)
        observer();
}

void setscreenobserver(std::function<void()> replacement) {
    observer = std::move(replacement);
}

void setlinefinishedobserver(std::function<void(const ansistring&)> replacement) {
    linefinished = std::move(replacement);
}

} // namespace zov
