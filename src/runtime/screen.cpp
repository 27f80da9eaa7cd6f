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
    if (row > screenrows - 1) {
        std::rotate(lines.begin(), lines.begin() + 1, lines.end());
        lines.back().clear();
        row = screenrows - 1;
    }
}

} // namespace

const std::array<ansistring, screenrows>& screenlines() {
    return lines;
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
    screencursor = tscrcursor{};
    if (observer)
        observer();
}

void writescreen(const ansistring& text) {
    int column = screencursor.column();
    int row = screencursor.row();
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
    if (observer)
        observer();
}

void resetscreen() {
    screencursor.setcolumn(0);
    lastwaveset = 1;
    lastduration = 1;
}

void setscreenobserver(std::function<void()> replacement) {
    observer = std::move(replacement);
}

void setlinefinishedobserver(std::function<void(const ansistring&)> replacement) {
    linefinished = std::move(replacement);
}

} // namespace zov
