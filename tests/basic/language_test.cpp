// The dialect, one small program per statement and function, each with what it prints.
#include "basicrun.h"

#include "runtime/stack.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <string>

using basictest::runbasic;
using basictest::runsetup;

namespace {

struct programcase {
    const char* name;
    const char* source;
    const char* printed;
};

const programcase programs[] = {
    {"precedence",
     "10 PRINT 1+2*3: PRINT -2^2: PRINT 2^3^2: PRINT 7\\2: PRINT 7 MOD 3: PRINT -7 MOD 3\n"
     "20 PRINT 10/4: PRINT 2*-3: PRINT 2^-1: PRINT (1+2)*3: PRINT 7\\2*2: PRINT 1+7 MOD 3*2\n",
     "7\n-4\n64\n3\n1\n-1\n2.5\n-6\n0.5\n9\n1\n2\n"},
    {"logic",
     "10 PRINT 1<2: PRINT 1>2: PRINT NOT 0: PRINT 5 AND 3: PRINT 5 OR 3: PRINT NOT 1=2\n"
     "20 PRINT 1=1 AND 2=2: PRINT 2<=2: PRINT 3<>3: PRINT 1 OR 0 AND 0\n",
     "-1\n0\n-1\n1\n7\n-1\n-1\n-1\n0\n1\n"},
    {"textfunctions",
     "10 A$=\"Ahoj\": PRINT A$+\" svet\": PRINT LEN(A$)\n"
     "20 PRINT "
     "LEFT$(A$,2);\"|\";RIGHT$(A$,2);\"|\";MID$(A$,2,2);\"|\";MID$(A$,3);\"|\";MID$(A$,9)\n"
     "30 PRINT INSTR(\"abcabc\",\"c\"): PRINT INSTR(4,\"abcabc\",\"c\"): PRINT "
     "INSTR(\"abc\",\"x\")\n"
     "40 PRINT VAL(\"12.5\")+1: PRINT VAL(\"x\"): PRINT STR$(-3)+\"!\": PRINT ASC(\"A\"): PRINT "
     "CHR$(66)\n"
     "50 PRINT UCASE$(\"šťava ž a\"): PRINT LCASE$(\"ĽAD Ab\"): PRINT LEN(\"\")\n",
     "Ahoj svet\n4\nAh|oj|ho|oj|\n3\n6\n0\n13.5\n0\n-3!\n65\nB\nŠŤAVA Ž A\nľad ab\n0\n"},
    {"numberfunctions",
     "10 PRINT INT(-2.5): PRINT FIX(-2.5): PRINT ABS(-3): PRINT SGN(-7);SGN(0);SGN(2)\n"
     "20 PRINT SQR(16): PRINT EXP(0): PRINT LOG(1): PRINT ATN(0): PRINT COS(0): PRINT SIN(0)\n"
     "30 PRINT TAN(0): PRINT 1/3: PRINT 1E20: PRINT &HFF: PRINT .5\n",
     "-3\n-2\n3\n-101\n4\n1\n0\n0\n1\n0\n0\n0.333333333333333\n1E20\n255\n0.5\n"},
    {"printseparators",
     "10 PRINT \"a\";: PRINT \"b\": PRINT \"abc\",\"d\": PRINT 1;2: PRINT \"k\" 5: PRINT\n"
     "20 ? \"x\";\n",
     "ab\nabc     d\n12\nk5\n\nx\n"},
    {"forloops",
     "10 FOR I=1 TO 3: PRINT I;: NEXT I: PRINT: FOR I=3 TO 1 STEP -1: PRINT I;: NEXT: PRINT\n"
     "20 FOR I=1 TO 0: PRINT \"never\": NEXT I: PRINT I\n"
     "30 FOR I=0 TO 1 STEP 0.5: PRINT I;\",\";: NEXT I: PRINT\n"
     "40 FOR I=1 TO 2: FOR J=1 TO 2: PRINT I*10+J;: NEXT J,I: PRINT\n"
     "50 FOR I=1 TO 3: FOR I=7 TO 8: PRINT I;: NEXT I: PRINT\n",
     "123\n321\n1\n0,0.5,1,\n11122122\n78\n"},
    {"while",
     "10 I=0: WHILE I<3: I=I+1: PRINT I;: WEND: PRINT\n"
     "20 WHILE 0: PRINT \"no\": WEND: PRINT \"done\"\n"
     "30 WHILE I>0: J=0: WHILE J<I: J=J+1: WEND: PRINT J;: I=I-1: WEND: PRINT\n",
     "123\ndone\n321\n"},
    {"gosub",
     "10 GOSUB 100: PRINT \"back\": END\n"
     "100 PRINT \"in 100\": GOSUB 200: RETURN\n"
     "200 PRINT \"in 200\": RETURN\n",
     "in 100\nin 200\nback\n"},
    {"gosubfromaloop",
     "10 FOR I=1 TO 3: GOSUB 100: NEXT I: END\n"
     "100 FOR J=1 TO I: PRINT J;: NEXT J: PRINT: RETURN\n",
     "1\n12\n123\n"},
    {"ongotoandgosub",
     "10 FOR I=0 TO 3: ON I GOSUB 100,200: NEXT I\n"
     "20 ON 2 GOTO 30,40\n30 PRINT \"not here\"\n40 PRINT \"forty\": END\n"
     "100 PRINT \"one\": RETURN\n200 PRINT \"two\": RETURN\n",
     "one\ntwo\nforty\n"},
    {"ifthenelse",
     "10 FOR I=1 TO 3: IF I=1 THEN PRINT \"a\" ELSE IF I=2 THEN PRINT \"b\" ELSE PRINT \"c\"\n"
     "20 NEXT I\n30 IF 0 THEN PRINT \"x\": PRINT \"y\"\n"
     "40 IF 1 THEN 60\n50 PRINT \"skipped\"\n60 IF 1 GOTO 70 ELSE 50\n"
     "70 IF 0 THEN 50 ELSE PRINT \"else\": PRINT \"too\"\n80 IF 1 THEN IF 0 THEN 50 ELSE PRINT "
     "\"inner\"\n",
     "a\nb\nc\nelse\ntoo\ninner\n"},
    {"readdatarestore",
     "10 READ A, B$, C: PRINT A;B$;C: RESTORE 40: READ D: PRINT D: RESTORE: READ E: PRINT E\n"
     "20 DATA 1, \"x,y\", 3\n30 RESTORE 40: READ D, F$: PRINT F$\n40 DATA 7, ahoj svet\n",
     "1x,y3\n7\n1\nahoj svet\n"},
    {"arrays",
     "10 DIM A(3,2), B$(2): A(3,2)=5: B$(2)=\"z\": PRINT A(3,2);A(0,0);B$(2);B$(1);\"|\"\n"
     "20 C(10)=1: PRINT C(10): C=4: PRINT C;C(10)\n",
     "50z|\n1\n41\n"},
    {"letandremarks", "10 LET A=1: REM PRINT 5\n20 ' PRINT 6\n30 ? A+1: a.b=3: PRINT A.B\n",
     "2\n3\n"},
    {"keywordsinanycase",
     "10 for i=1 to 2: print i;: Next: Print\n20 IF I=3THEN PRINT \"x\"\n30 GOTO40\n40 END\n",
     "12\nx\n"},
    {"clockfunctions", "10 PRINT TIME$;\"|\";TIMER\n", "10 00 00 |36000\n"},
    {"endstops", "10 PRINT 1: END: PRINT 2\n", "1\n"},
    {"lastlineends", "10 PRINT 1\n20 PRINT 2\n", "1\n2\n"},
    {"clsblanks", "10 PRINT \"a\": CLS: PRINT \"b\"\n", "a\nb\n"},
    {"textcomparison",
     "10 PRINT \"a\"<\"b\";\"abc\"=\"abc\";\"b\">\"ab\";\"á\">\"z\";\"a\"<>\"a\"\n", "-1-1-1-10\n"},
    {"randomize",
     "10 RANDOMIZE 5: A=RND: RANDOMIZE 5: PRINT A=RND(1): PRINT RND(0)=A: PRINT RND<1\n",
     "-1\n-1\n-1\n"},
    {"peek", "10 PRINT PEEK(70000)\n", "0\n"},
    {"longtextwraps", "10 A$=\"\": FOR I=1 TO 9: A$=A$+\"0123456789\": NEXT I: PRINT A$\n",
     "01234567890123456789012345678901234567890123456789012345678901234567890123456789\n"
     "0123456789\n"},
};

class language : public testing::TestWithParam<programcase> {};

TEST_P(language, printswhatitshould) {
    const auto result = runbasic(GetParam().source);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.output, GetParam().printed);
    EXPECT_TRUE(zov::stackempty());
}

INSTANTIATE_TEST_SUITE_P(statements, language, testing::ValuesIn(programs),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST(statements, inputasksagainuntiltheanswerfits) {
    runsetup setup;
    setup.inputs = {"x", "21", "ab", "ab,3"};
    const auto result = runbasic("10 INPUT \"číslo\";N: INPUT A$, B: PRINT N*2;A$;B\n", setup);
    EXPECT_EQ(result.error, "");
    // The prompt and each answer that fits are written on the screen.
    EXPECT_EQ(result.output, "číslo?\nčíslo? 21\n?\n? ab,3\n42ab3\n");
}

TEST(statements, inkeytakesthekeystyped) {
    runsetup setup;
    setup.keys = "q";
    const auto result = runbasic(
        "10 K$=INKEY$: IF K$=\"\" THEN 10\n20 PRINT \"key \";K$: PRINT LEN(INKEY$)\n", setup);
    EXPECT_EQ(result.output, "key q\n0\n");
}

TEST(statements, soundsgothroughtheruntime) {
    const auto result = runbasic("10 SOUND 200,0,140: SOUND 100,300,2,50: BEEP: CLICK 17\n");
    EXPECT_EQ(result.error, "");
    const std::vector<std::string> expected{
        "play snd10 looped 12800Hz",
        "stop snd10",
        "play snd12 looped 6400Hz",
        "play snd22 looped 19200Hz",
        "stop snd12",
        "stop snd22",
        "play beep wait",
        "play click17 wait",
    };
    EXPECT_EQ(result.waves, expected);
}

TEST(statements, sourcesinwindows1250loadasthey) {
    // "žaba" in Windows-1250: not UTF-8, so the bytes are taken as they are.
    const auto result = runbasic("10 PRINT \"\x9E"
                                 "aba\"\r\n20 PRINT LEN(\"\x9E\")\r\n");
    EXPECT_EQ(result.output, "žaba\n1\n");
}

namespace {

std::string programfile(const std::string& name) {
    std::ifstream in(std::string(ZOV_PROGRAMS_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

// The programs that come with the terminal, each run with a user's answers or keys.
TEST(examples, runastheirreadmesays) {
    struct row {
        const char* file;
        std::deque<std::string> inputs;
        std::string keys;
        const char* printed; // a line the run prints
    };
    const row rows[] = {
        {"kalkulacka.bas", {"6", "*", "7", "1", "/", "0", "2", ""}, "", "výsledok je 42\n"},
        {"kalkulacka.bas", {"6", "*", "7", "1", "/", "0", "2", ""}, "", "nulou deliť nemožno.\n"},
        {"hadaj.bas", {"50", "25", "75", "12", "88", "3", "97", "1", "100"}, "", "tvoj tip? 50\n"},
        {"nasobilka.bas",
         {"4", "4", "4", "4", "4", "4", "4", "4", "4", "4", "n"},
         "",
         "máš 0 bodov z 10.\n"},
        {"klavesy.bas", {}, "ab3c -", "sada vĺn 3\nkoniec prieskumu.\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.file);
        runsetup setup;
        setup.inputs = r.inputs;
        setup.keys = r.keys;
        setup.terminal = false; // the file chooses its dialect itself
        const auto result = runbasic(programfile(r.file), setup);
        EXPECT_NE(result.output.find(r.printed), std::string::npos) << result.output;
        EXPECT_TRUE(result.error.empty() || result.kind == zov::basic::failure::inputpastend)
            << result.error;
    }
    // hra.bas is the built-in game: the hrabas tests play it.
    EXPECT_NO_THROW(zov::basic::loadprogram(programfile("hra.bas")));
}
