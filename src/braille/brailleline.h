#pragma once
// One line on a braille display that may be narrower (or wider) than the line: the window of cells
// that shows part of it, moved by the display's pan keys and following the cursor.
#include "runtime/ansi.h"

namespace zov {

class brailleline {
  public:
    // The display's width in cells, 1 or more. The window moves to show the cursor again.
    void setwidth(int cells);
    int width() const { return width_; }
    // A line to show, with the cursor under character `cursor` (-1: none). The window starts at
    // the stretch of whole display widths that holds the cursor, or at the line's start. The same
    // line and cursor again leave the window where the pan keys put it.
    void setline(const ansistring& text, int cursor);
    // The window one display width to the left or right; false (and no move) at the line's edge.
    bool panleft();
    bool panright();
    // Exactly width() characters: the window's part of the line, blanks after the line's end.
    ansistring cells() const;
    // The cursor's cell in the window, -1 when there is none or it lies outside the window.
    int cursorcell() const;
    int offset() const { return offset_; }

  private:
    int length() const;
    void followcursor();

    ansistring text_;
    int cursor_ = -1;
    int width_ = 40;
    int offset_ = 0;
};

} // namespace zov
