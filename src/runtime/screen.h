#pragma once
// The terminal's text screen: 24 lines of up to 80 single-byte characters and one cursor.
// A line that writescreen has touched is exactly 80 characters, padded with blanks; untouched lines
// are empty. Nothing clears the screen: it keeps its text across runs.
#include "runtime/ansi.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace zov {

constexpr int screenrows = 24;
constexpr int screencolumns = 80;

class tscrcursor {
  public:
    std::uint8_t column() const { return column_; }
    std::uint8_t row() const { return row_; }
    void setcolumn(std::uint8_t column) { column_ = column; }
    void setrow(std::uint8_t row) { row_ = row; }

  private:
    std::uint8_t column_ = 0; // 0 to 80; 80 is just past the last column
    std::uint8_t row_ = 0;    // 0 to 23
};

// The one screen cursor; it lives as long as the program.
extern tscrcursor screencursor;

// What follows a written text: 0 a new line, 2 the next tab position, anything else nothing.
extern std::uint8_t printmode;

// The 24 screen lines, row 0 at the top.
const std::array<ansistring, screenrows>& screenlines();

// The screen text as one string: every line followed by `linebreak`.
ansistring screentext(const ansistring& linebreak);

// Empties all 24 lines and puts the cursor at column 0, row 0 (the blank screen of start-up).
void blankscreen();

// Places `text` at the cursor, wrapping at column 80 and scrolling past row 23, then moves the
// cursor by `printmode`. Delivers no messages.
void writescreen(const ansistring& text);

// Before every run: column 0 on the cursor's row, the SOUND defaults back to 1, and the whole
// screen scrolls.
void resetscreen();

// The rows that scroll (0-based, first and last; all 24 at first and after blankscreen and
// resetscreen): a new line past the last of them moves only those up, a BASIC program's text
// viewport (VIEW PRINT). Lines that scroll out of a part of the screen are not `scrolledoff`:
// only the whole screen's top row leaves the screen.
void setscrollrows(int first, int last);
int firstscrollrow();
int lastscrollrow();
// Empties the rows that scroll and puts the cursor at column 0 of the first (CLS in a viewport).
void blankscrollrows();

// Every change of the screen is told to the observer of runtime/host.h.

// Called with a line's text each time the cursor leaves that line for the next one (a new line or
// a wrap), before the screen scrolls; for a console that writes lines as they are finished.
void setlinefinishedobserver(std::function<void(const ansistring& line)> observer);

// What the last change of the screen's text did, as the observer finds it: enough for a window to
// tell a screen reader what was printed and what scrolled away, without comparing screens.
struct screenchange {
    // blankscreen emptied every line; the other members are empty.
    bool blanked = false;
    // The lines that left the top by scrolling, the first one first, as they were.
    std::vector<ansistring> scrolledoff;
    // Where the written text begins and ends now (end exclusive), scrolling taken into account;
    // a text that wrapped continues at column 0 of the next row. When the text's beginning has
    // scrolled off too, start is row 0, column 0 and `text` keeps only what is still shown.
    int startrow = 0;
    int startcolumn = 0;
    int endrow = 0;
    int endcolumn = 0;
    ansistring text;
};
const screenchange& lastscreenchange();

} // namespace zov
