// The direct mode's program in memory: lines in their listed form, ranges, RENUM with its line
// references, and the numbers AUTO offers.
#include "basic/linestore.h"
#include "basic/linetext.h"

#include <gtest/gtest.h>

namespace {

using zov::ansistring;
using zov::basic::autonumbering;
using zov::basic::linerange;
using zov::basic::linestore;

TEST(basiclinestore, ListsLinesAsGwBasicDoes) {
    struct row {
        const char* typed; // after the line's number
        const char* listed;
    };
    const row rows[] = {
        {" print \"hi\";a:rem lower x", "PRINT \"hi\";A:REM lower x"},
        {"print x", "PRINT X"},    // no blank after the number: LIST writes one
        {"  print a", " PRINT A"}, // one blank belongs to the number, the others stay
        {" ?a", "PRINT A"},        // "?" is PRINT
        {" ? 1.0,&hff,.5e3, 1e10, 12345678, 1#", "PRINT 1!,&HFF,500!, 1E+10, 12345678#, 1#"},
        {" print 1 2 3 +", "PRINT 1 2 3 +"},
        {" data  a, b c:print z", "DATA  a, b c:PRINT Z"},
        {" x = 1 : y$ = \"a\" ' com", "X = 1 : Y$ = \"a\" ' com"},
        {" go to 20: go sub 30", "GOTO 20: GOSUB 30"},
        {" fori=1to9:a1.b%=i", "FORI=1TO9:A1.B%=I"},
        {" print \"open", "PRINT \"open"},
        {" goto 010", "GOTO 10"},
        {" ? &17, 3%, 40000%", "PRINT &O17, 3, 40000!"},
    };
    for (const row& r : rows) {
        linestore store;
        store.setline(10, r.typed);
        EXPECT_EQ(store.listing().front(), ansistring("10 ") + r.listed) << r.typed;
    }
}

TEST(basiclinestore, StoresReplacesAndRemovesLines) {
    linestore store;
    store.setline(20, " B");
    store.setline(10, " A");
    store.setline(20, " C");
    EXPECT_EQ(store.listing(), (std::vector<ansistring>{"10 A", "20 C"}));
    EXPECT_TRUE(store.removeline(10));
    EXPECT_FALSE(store.removeline(10));
    EXPECT_EQ(store.listing(), (std::vector<ansistring>{"20 C"}));
}

TEST(basiclinestore, ReadsRangesOfLines) {
    struct row {
        const char* text;
        bool valid;
        int first, last;
    };
    const row rows[] = {
        {"", true, 0, 65529},    {"10", true, 10, 10},     {" 10 - 50 ", true, 10, 50},
        {"-50", true, 0, 50},    {"10-", true, 10, 65529}, {".", true, 30, 30},
        {".-", true, 30, 65529}, {"-.", true, 0, 30},      {"10-20-30", false, 0, 0},
        {"A", false, 0, 0},      {"65530", false, 0, 0},   {"10,20", false, 0, 0},
    };
    for (const row& r : rows) {
        const std::optional<linerange> range = zov::basic::readrange(r.text, 30);
        ASSERT_EQ(range.has_value(), r.valid) << r.text;
        if (range) {
            EXPECT_EQ(range->first, r.first) << r.text;
            EXPECT_EQ(range->last, r.last) << r.text;
        }
    }
    linestore store;
    for (const int number : {10, 20, 30, 40})
        store.setline(number, " REM");
    EXPECT_EQ(store.numbers({15, 30}), (std::vector<int>{20, 30}));
    EXPECT_EQ(store.listing({35, 65529}), (std::vector<ansistring>{"40 REM"}));
}

// A program with every kind of line reference, and references that must stay.
linestore referencing() {
    linestore store;
    const char* lines[][2] = {
        {"10", "ON ERROR GOTO 100"},
        {"20", "GOSUB 50: IF X THEN 30 ELSE 40"},
        {"30", "ON X GOTO 10,20, 40 : ON X GOSUB 50,60"},
        {"40", "RESTORE 60: RUN 10"},
        {"50", "RETURN 10"},
        {"60", "DATA 1,\"GOTO 10\""},
        {"70", "IF ERL=20 THEN RESUME 30 ELSE RESUME NEXT"},
        {"80", "IF 20=ERL THEN RESUME 0 ELSE ON ERROR GOTO 0"},
        {"90", "GOTO 999 : REM GOTO 10"},
        {"100", "PRINT ERL<>50, ERL > 60: GOTO 20: PRINT \"GOTO 20\""},
        {"110", "IF X GOTO 10"},
        {"120", "LIST 10-20: DELETE 30: EDIT 10: LLIST -10"},
    };
    for (const auto& line : lines)
        store.setline(std::stoi(line[0]), line[1]);
    return store;
}

TEST(basiclinestore, RenumbersLinesAndEveryReference) {
    linestore store = referencing();
    std::vector<std::string> undefined;
    ASSERT_TRUE(store.renumber(100, 0, 5, undefined));
    EXPECT_EQ(store.listing(), (std::vector<ansistring>{
                                   "100 ON ERROR GOTO 145",
                                   "105 GOSUB 120: IF X THEN 110 ELSE 115",
                                   "110 ON X GOTO 100,105, 115 : ON X GOSUB 120,125",
                                   "115 RESTORE 125: RUN 100",
                                   "120 RETURN 100",
                                   "125 DATA 1,\"GOTO 10\"",
                                   "130 IF ERL=105 THEN RESUME 110 ELSE RESUME NEXT",
                                   "135 IF 20=ERL THEN RESUME 0 ELSE ON ERROR GOTO 0",
                                   "140 GOTO 999 : REM GOTO 10",
                                   "145 PRINT ERL<>120, ERL > 125: GOTO 105: PRINT \"GOTO 20\"",
                                   "150 IF X GOTO 100",
                                   "155 LIST 100-105: DELETE 110: EDIT 100: LLIST -100",
                               }));
    // Missing lines are named by the number their line had before.
    EXPECT_EQ(undefined,
              (std::vector<std::string>{"Undefined line 0 in 80", "Undefined line 999 in 90"}));
}

TEST(basiclinestore, RenumbersFromALineOn) {
    linestore store = referencing();
    std::vector<std::string> undefined;
    ASSERT_TRUE(store.renumber(1000, 100, 10, undefined));
    const std::vector<ansistring> listed = store.listing();
    EXPECT_EQ(listed[0], "10 ON ERROR GOTO 1000");
    EXPECT_EQ(listed[8], "90 GOTO 999 : REM GOTO 10");
    EXPECT_EQ(listed[9], "1000 PRINT ERL<>50, ERL > 60: GOTO 20: PRINT \"GOTO 20\"");
    EXPECT_EQ(listed[11], "1020 LIST 10-20: DELETE 30: EDIT 10: LLIST -10");
}

TEST(basiclinestore, RefusesRenumberingThatWouldOverlapOrOverflow) {
    struct row {
        int start, from, step;
    };
    const row rows[] = {
        {50, 100, 10},  // would reach down to line 90, which keeps its number
        {90, 100, 10},  // onto line 90 itself
        {65500, 0, 10}, // past 65529
        {10, 0, 0},     // no step
    };
    for (const row& r : rows) {
        linestore store = referencing();
        const std::vector<ansistring> before = store.listing();
        std::vector<std::string> undefined;
        EXPECT_FALSE(store.renumber(r.start, r.from, r.step, undefined)) << r.start;
        EXPECT_EQ(store.listing(), before);
        EXPECT_TRUE(undefined.empty());
    }
    linestore store = referencing();
    std::vector<std::string> undefined;
    EXPECT_TRUE(store.renumber(91, 100, 10, undefined)); // just above line 90
}

TEST(basiclinestore, OffersAutoNumbersMarkingLinesThatExist) {
    linestore store;
    store.setline(20, " PRINT");
    autonumbering numbering;
    EXPECT_EQ(numbering.offer(store), "10 ");
    numbering.next = 20;
    EXPECT_EQ(numbering.offer(store), "20*");
}

} // namespace
