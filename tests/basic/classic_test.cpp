// The classic dialect where pcbasic cannot be its judge: GW-BASIC's tokens (which pcbasic reads
// otherwise), the reserved words that are not built, the choice between the two dialects, and
// the trapping of the window's keys (pcbasic takes no function keys from a pipe).
#include "basicrun.h"

#include "input/keystate.h"
#include "runtime/memory.h"
#include "runtime/print.h"
#include "runtime/services.h"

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
        {"10 SCREEN 2,0\n", "Line 10 uses SCREEN, which this BASIC does not have."},
        {"10 DEF SEG=&HB800\n", "Line 10 uses DEF SEG, which this BASIC does not have."},
        {"10 DEF USR0=0\n", "Line 10 uses DEF USR, which this BASIC does not have."},
        {"10 ON PLAY(4) GOSUB 10\n", "Line 10 uses ON PLAY, which this BASIC does not have."},
        {"10 ON COM(1) GOSUB 10\n", "Line 10 uses ON COM, which this BASIC does not have."},
        {"10 ON PEN GOSUB 10\n", "Line 10 uses ON PEN, which this BASIC does not have."},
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

namespace {

// The window's keys as its handlers leave them: codes in the key buffer, F1 to F10 in the key
// state (F8 giving Enter's code as well).
void press(int virtualkey, const char* code = "") {
    zov::setkeydown(virtualkey, true);
    if (*code)
        zov::keybuffer = code;
}

} // namespace

TEST(classic, trapsthewindowskeys) {
    runsetup setup = classic();
    setup.keys = "\x84x\x88"; // Left (trapped), x, Right (its GW-BASIC code)
    setup.at = {{200, [] { press(114); }},       // F3
                {250, [] {                      // F5, pressed and released between two looks
                     zov::setkeydown(116, true);
                     zov::setkeydown(116, false);
                 }},
                {300, [] { zov::setkeydown(114, false); }},
                {400, [] { press(119, "\r"); }}, // F8, and the Enter code it gives
                {500, [] { zov::setkeydown(119, false); }},
                {600, [] { press(38, "\x81"); }}, // Up
                {700, [] { zov::setkeydown(38, false); }}};
    setup.statementlimit = 200000;
    zov::ramimage[50730] = 0;
    const auto result = runbasic(
        "10 ON KEY(3) GOSUB 100: ON KEY(8) GOSUB 110: ON KEY(12) GOSUB 120: ON KEY(11) GOSUB 130\n"
        "15 ON KEY(5) GOSUB 140: KEY(5) ON\n"
        "20 KEY(3) ON: KEY(8) ON: KEY(12) ON: KEY(11) ON: PRINT PEEK(50730)\n"
        "30 K$=INKEY$: IF K$<>\"\" THEN S$=S$+K$\n"
        "40 IF T$<>\" LEFT F3 F5 F8 UP\" OR LEN(S$)<3 THEN 30\n"
        "50 PRINT T$: FOR I=1 TO LEN(S$): PRINT ASC(MID$(S$,I));: NEXT: PRINT\n"
        "60 KEY(11) OFF: PRINT PEEK(50730): KEY(11) ON: END\n"
        "100 T$=T$+\" F3\": RETURN\n"
        "110 T$=T$+\" F8\": RETURN\n"
        "120 T$=T$+\" LEFT\": RETURN\n"
        "130 T$=T$+\" UP\": RETURN\n"
        "140 T$=T$+\" F5\": RETURN\n",
        setup);
    EXPECT_EQ(result.error, "");
    // While Up is trapped the review window keeps closed, so Up reaches the program.
    EXPECT_EQ(result.output, " 1\n LEFT F3 F5 F8 UP\n 120  0  77\n 0\n");
    EXPECT_EQ(zov::ramimage[50730], 0); // as it was, when the run ends
    zov::releaseallkeys();
}

TEST(classic, keytrapsfollowgwbasicsrules) {
    // STOP keeps a key for ON; a key whose trap has no handler reaches INKEY$; a key that comes
    // while its handler runs is trapped after the handler's RETURN.
    runsetup setup = classic();
    setup.keys = "\x84\x88\x84\x88";
    const auto result = runbasic(
        "10 ON KEY(12) GOSUB 100: KEY(12) STOP: KEY(13) ON\n"
        "20 K$=INKEY$: IF K$=\"\" THEN 20\n"
        "30 PRINT \"RIGHT\";ASC(MID$(K$,2));N: KEY(12) ON: PRINT N: END\n"
        "100 N=N+1: IF N=1 THEN FOR I=1 TO 50: K$=INKEY$: NEXT\n"
        "110 RETURN\n",
        setup);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.output, "RIGHT 77  0\n 2\n");
}

TEST(classic, agraphicsmodechosenbyanexpressionisillegal) {
    const auto result = runbasic("10 M=1: SCREEN M\n", classic());
    EXPECT_EQ(result.error, "Illegal function call in 10");
}

TEST(classic, printedcontrolcharactersactasonthescreen) {
    // GW-BASIC's screen: CHR$(9) tabs to the next 8 columns, 13 and 10 start the next line, 29
    // and 28 move left and right, 7 beeps, 30 and 31 move up and down, 11 homes, 12 clears.
    const auto result = runbasic(
        "10 PRINT \"A\";CHR$(9);\"B\";CHR$(13);\"C\";CHR$(10);\"D\"\n"
        "20 PRINT \"X\";CHR$(29);\"Y\";CHR$(28);\"Z\";CHR$(7)\n"
        "30 LOCATE 10,5: PRINT \"M\";CHR$(30);: A=CSRLIN: B=POS(0): PRINT CHR$(31);CHR$(31);\n"
        "40 C=CSRLIN: PRINT CHR$(11);: D=CSRLIN: E=POS(0): PRINT CHR$(12);: F=CSRLIN\n"
        "50 PRINT A;B;C;D;E;F\n",
        classic());
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.output, "A       B\nC\nD\nY Z\n 9  6  11  1  1  1\n");
    EXPECT_EQ(result.waves, std::vector<std::string>{"play beep wait"});
}
