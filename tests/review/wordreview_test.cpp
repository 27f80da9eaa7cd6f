/*
 * Checks the text arithmetic behind the screen review on fixed strings: zero-based byte positions
 * are turned into lines, columns, words and view offsets, and view offsets back into positions. A
 * line break is two bytes in the text but one place in the view, so the two offsets drift apart by
 * one per break passed.
 */
#include "review/wordreview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov::ansistring;

// Two lines and the empty one after the last break: "ab, c\r\n\r\nxyz\r\n".
const ansistring screen = "ab, c\r\n\r\nxyz\r\n";

TEST(wordreview, placeofeverypositioninatextwithcrlfbreaks) {
    struct placecase {
        std::size_t position;
        int line;
        int column;
        std::size_t view;
    };
    // Lines count from 0, columns from 1. Position 9, the "x", has two breaks before it, so its
    // view offset is 9 - 2 = 7.
    const std::vector<placecase> cases{
        {0, 0, 1, 0},   {4, 0, 5, 4},   {5, 0, 6, 5},   // before the first break's CR
        {6, 0, 7, 5},                                   // between CR and LF: still the line's end
        {7, 1, 1, 6},                                   // the empty line
        {9, 2, 1, 7},   {12, 2, 4, 10}, {14, 3, 1, 11}, // after the last break: line 3, column 1
        {99, 3, 1, 11},                                 // past the end counts as the end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zov::lineof(screen, c.position), c.line) << c.position;
        EXPECT_EQ(zov::columnof(screen, c.position), c.column) << c.position;
        EXPECT_EQ(zov::viewfromposition(screen, c.position), c.view) << c.position;
    }
}

TEST(wordreview, positionfromviewcountseachbreaktwice) {
    // Not a full inverse: positions 5 and 6 share view offset 5, which leads back to 5, before the
    // CR.
    const std::vector<std::pair<std::size_t, std::size_t>> cases{
        {0, 0}, {5, 5}, {6, 7}, {7, 9}, {10, 12}, {11, 14}, {50, 14}};
    for (const auto& [view, position] : cases)
        EXPECT_EQ(zov::positionfromview(screen, view), position) << view;
}

TEST(wordreview, linesandlinecount) {
    // The empty line after a final break is not counted, although lineof gives it number 3.
    EXPECT_EQ(zov::linecount(screen), 3);
    EXPECT_EQ(zov::linecount(""), 0);
    EXPECT_EQ(zov::linecount("abc"), 1);
    EXPECT_EQ(zov::linecount("a\r\nb"), 2);
    const std::vector<std::pair<int, ansistring>> lines{{0, "ab, c"}, {1, ""}, {2, "xyz"},
                                                        {3, ""},      {4, ""}, {-1, ""}};
    for (const auto& [line, text] : lines)
        EXPECT_EQ(zov::linetext(screen, line), text) << line;
    EXPECT_EQ(zov::linetext("a\r\nlast", 1), "last");
}

TEST(wordreview, awordrunsfromthepositiontothenextseparator) {
    const ansistring text = "word, next\r\nline end";
    // The word is never extended backwards: 2 lies inside "word" and yields "rd", while a
    // separator itself yields nothing.
    const std::vector<std::pair<std::size_t, ansistring>> cases{
        {0, "word"}, {2, "rd"},    {4, ""},     {5, ""},  {6, "next"},
        {10, ""},    {12, "line"}, {17, "end"}, {20, ""}, {99, ""}};
    for (const auto& [position, word] : cases)
        EXPECT_EQ(zov::wordat(text, position), word) << position;
}

} // namespace
