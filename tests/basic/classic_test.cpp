// The classic dialect where pcbasic cannot be its judge: GW-BASIC's tokens (which pcbasic reads
// otherwise), the reserved words that are not built, and the choice between the two dialects.
#include "basicrun.h"

#include "runtime/print.h"

#include <gtest/gtest.h>

#include <string>

using basictest::runbasic;
using basictest::runsetup;
using zov::basic::failure;

namespace {

runsetup classic() {
    runsetup setup;
    setup.terminal = false;
    return setup;
}

struct tokencase {
    const char* name;
    const char* source;
    const char* printed;
};

const tokencase tokencases[] = {
    {"keywordsagainstnames", "10 FORI=1TO3:PRINTI;:NEXTI\n", " 1  2  3\n"},
    {"keywordsagainstnumbers", "10 GOTO30\n20 PRINT 1\n30 IFX=0THENPRINT\"Z\"\n", "Z\n"},
    {"gotowrittenapart", "10 GO TO 30\n20 PRINT 1\n30 GO  SUB 50: END\n50 PRINT 2: RETURN\n",
     " 2\n"},
    {"namesendwherenokeywordis", "10 XTO=4: SCORE=2: PRINT XTO*SCORE\n", " 8\n"},
    {"typesignsmakefourvariables", "10 A=1.5: A%=2: A#=3: A$=\"4\": PRINT A;A%;A#;A$;A!\n",
     " 1.5  2  3 4 1.5\n"},
    {"questionmarkisprint", "10 ?\"A\";: ? 1\n", "A 1\n"},
    // GW-BASIC also warns "Overflow" as it reads such a literal; the value is the same.
    {"aliteralbeyondtherangeisthelargest", "10 PRINT 1D400;-1E39\n",
     " 1.701411834604692D+38 -1.701412E+38\n"},
};

TEST(classic, readsgwbasictokens) {
    for (const tokencase& c : tokencases) {
        const auto result = runbasic(c.source, classic());
        EXPECT_EQ(result.error, "") << c.name;
        EXPECT_EQ(result.output, c.printed) << c.name;
    }
}

TEST(classic, areservedwordisnevername) {
    // TOTAL reads TO TAL, so the line is no assignment.
    const auto total = runbasic("10 TOTAL=5\n", classic());
    EXPECT_EQ(total.kind, failure::syntax);
    EXPECT_EQ(total.line, 10);
    // A word GW-BASIC reserves that is not built stops the load, named with its line.
    const struct {
        const char* source;
        const char* message;
    } refused[] = {
        {"10 PRINT 1\n20 CIRCLE (10,10),5\n",
         "Line 20 uses CIRCLE, which this BASIC does not have."},
        {"10 X=LPOS(0)\n", "Line 10 uses LPOS, which this BASIC does not have."},
        {"10 PRINT 1: POKE 100,1\n", "Line 10 uses POKE, which this BASIC does not have."},
        // Words whose other forms are built: the graphics GET and PUT, the SCREEN statement
        // (the function is built), DEF SEG and DEF USR, the trapping of events.
        {"10 GET (0,0)-(9,9),A\n", "Line 10 uses GET (graphics), which this BASIC does not have."},
        {"10 PUT(5,5),A,XOR\n", "Line 10 uses PUT (graphics), which this BASIC does not have."},
        {"10 SCREEN 1\n", "Line 10 uses SCREEN, which this BASIC does not have."},
        {"10 DEF SEG=&HB800\n", "Line 10 uses DEF SEG, which this BASIC does not have."},
        {"10 DEF USR0=0\n", "Line 10 uses DEF USR, which this BASIC does not have."},
        {"10 ON TIMER(60) GOSUB 10\n", "Line 10 uses ON TIMER, which this BASIC does not have."},
        {"10 TIMER ON\n", "Line 10 uses TIMER ON, which this BASIC does not have."},
        {"10 ON KEY(1) GOSUB 10\n", "Line 10 uses ON KEY, which this BASIC does not have."},
        {"10 PLAY STOP\n", "Line 10 uses PLAY STOP, which this BASIC does not have."},
        {"10 ON STRIG(0) GOSUB 10\n", "Line 10 uses ON STRIG, which this BASIC does not have."},
        {"10 LPRINT \"A\"\n", "Line 10 uses LPRINT, which this BASIC does not have."},
        {"10 LLIST\n", "Line 10 uses LLIST, which this BASIC does not have."},
        {"10 SHELL \"DIR\"\n", "Line 10 uses SHELL, which this BASIC does not have."},
        {"10 CALL X(A)\n", "Line 10 uses CALL, which this BASIC does not have."},
        {"10 CALLS X(A)\n", "Line 10 uses CALLS, which this BASIC does not have."},
        {"10 OUT 97,0\n", "Line 10 uses OUT, which this BASIC does not have."},
    };
    for (const auto& c : refused) {
        const auto result = runbasic(c.source, classic());
        EXPECT_EQ(result.kind, failure::notbuilt) << c.source;
        EXPECT_EQ(result.error, c.message) << c.source;
        EXPECT_EQ(result.output, "") << "nothing runs: " << c.source;
    }
}

// Where GW-BASIC's own rules are followed and pcbasic differs.
TEST(classic, gwbasicsrulesforrandomfilesandlocks) {
    const struct {
        const char* name;
        const char* source;
        const char* printed;
    } cases[] = {
        // FIELD may not pass the record length OPEN gave (pcbasic counts up to 128 bytes).
        {"fieldoverflow",
         "10 ON ERROR GOTO 90\n20 OPEN \"F.TMP\" AS #1 LEN=8: FIELD #1, 4 AS A$, 4 AS B$\n"
         "30 FIELD 1, 5 AS A$, 4 AS B$\n40 CLOSE: KILL \"F.TMP\": END\n"
         "90 PRINT ERR;ERL: RESUME NEXT\n",
         " 50  30\n"},
        // LOCK's first record may be left out: it is 1.
        {"locktoarecord",
         "10 ON ERROR GOTO 90\n20 OPEN \"L.TMP\" AS #1 LEN=8: LOCK #1, TO 3: LOCK #1, 3\n"
         "30 UNLOCK #1, 1 TO 3: LOCK #1, 3: CLOSE: KILL \"L.TMP\": END\n"
         "90 PRINT ERR;ERL: RESUME NEXT\n",
         " 70  20\n"},
        // A record length up to 32767, as GW-BASIC started with its largest /S: option.
        {"longrecords",
         "10 OPEN \"R\", #1, \"B.TMP\", 32767: FIELD 1, 255 AS A$: LSET A$=\"X\": PUT 1, 2\n"
         "20 PRINT LOF(1): CLOSE: KILL \"B.TMP\"\n",
         " 65534\n"},
    };
    for (const auto& c : cases) {
        const auto result = runbasic(c.source, classic());
        EXPECT_EQ(result.error, "") << c.name;
        EXPECT_EQ(result.output, c.printed) << c.name;
    }
}

// DEF FN defines its function when it runs: a later DEF FN of the same name replaces it, CLEAR
// forgets it, and a call before any has run is an error.
TEST(classic, deffndefineswhenitruns) {
    const auto result =
        runbasic("10 ON ERROR GOTO 90: PRINT FNA(1)\n20 DEF FNA(X)=X+1: PRINT FNA(1)\n"
                 "30 DEF FNA(X)=X*10: PRINT FNA(1)\n40 CLEAR: ON ERROR GOTO 90: PRINT FNA(1)\n"
                 "50 DEF FNA(X)=X*10: PRINT FNA(1): END\n90 PRINT \"ERR\";ERR: RESUME NEXT\n",
                 classic());
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.output, "ERR 18\n 2\n 10\nERR 18\n 10\n");
}

TEST(classic, optionterminalchoosestheterminalsdialect) {
    // The same lines in both dialects: names that hold keywords, the number format, 8-column tabs.
    const std::string lines = "10 TOTAL=5: PRINT TOTAL;1/3: PRINT \"AB\",\"C\"\n";
    const auto terminal = runbasic("5 OPTION TERMINAL\n" + lines, classic());
    EXPECT_EQ(terminal.error, "");
    EXPECT_EQ(terminal.output, "50.333333333333333\nAB      C\n");
    // Anywhere but first it is not the choice.
    const auto late = runbasic("1 PRINT 1\n5 OPTION TERMINAL\n" + lines, classic());
    EXPECT_EQ(late.kind, failure::syntax);
    EXPECT_EQ(late.line, 10);
}

TEST(classic, printedtextsarenotpausemarks) {
    // Classic programs print dots and question marks as text, at once.
    const auto dots = runbasic("10 PRINT \"...\": PRINT \",;?\": INPUT A\n", [] {
        runsetup setup = classic();
        setup.inputs = {"7"};
        return setup;
    }());
    EXPECT_EQ(dots.error, "");
    EXPECT_EQ(dots.output, "...\n,;?\n? 7\n");
    EXPECT_TRUE(dots.sleeps.empty());
    // The terminal's own dialect keeps its pause marks, but INPUT's "? " is no pause mark.
    runsetup terminal;
    terminal.inputs = {"7"};
    const auto marks = runbasic("10 PRINT \".\": INPUT A\n", terminal);
    EXPECT_EQ(marks.sleeps, std::vector<int>{zov::pausemarkms});
}

} // namespace
