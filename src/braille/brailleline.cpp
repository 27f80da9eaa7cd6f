/*
 * Keeps offset_ a multiple of width_: a new width or changed line moves it to the cursor, pans
 * step it by one width.
 */
#include "braille/brailleline.h"

#include <algorithm>

namespace zov {

int brailleline::length() const {
    // A cursor after the text still needs a cell.
    return std::max(static_cast<int>(text_.size()), cursor_ + 1);
}

void brailleline::followcursor() {
    // Integer division rounds down: cursor 45 at width 40 gives offset 40.
    offset_ = cursor_ < 0 ? 0 : cursor_ / width_ * width_;
}

void brailleline::setwidth(int cells) {
    // followcursor() divides by the width, so it must not be zero.
    width_ = std::max(cells, 1);
    followcursor();
}

void brailleline::setline(const ansistring& text, int cursor) {
    if (text == text_ && cursor == cursor_)
        return;
    text_ = text;
    cursor_ = cursor;
    followcursor();
}

bool brailleline::panleft() {
    if (offset_ == 0)
        return false;
    offset_ = std::max(offset_ - width_, 0);
    return true;
}

bool brailleline::panright() {
    // With 40 characters, cursor 40 and width 40, length() is 41, so one pan right remains.
    if (offset_ + width_ >= length())
        return false;
    offset_ += width_;
    return true;
}

ansistring brailleline::cells() const {
    ansistring window =
        offset_ < static_cast<int>(text_.size()) ? text_.substr(static_cast<size_t>(offset_)) : "";
    // Cuts a longer rest as well as padding a short one.
    window.resize(static_cast<size_t>(width_), ' ');
    return window;
}

int brailleline::cursorcell() const {
    if (cursor_ < offset_ || cursor_ >= offset_ + width_)
        return -1;
    return cursor_ - offset_;
}

} // namespace zov
