// The language core beside an independent implementation: pcbasic (a GW-BASIC emulator) runs the
// same small programs and both outputs are compared after putting numbers into one form (GW-BASIC
// writes a blank before and after a number, works in single precision and writes ".5" and
// "1E+20"; numbers are compared to 5 significant digits, everything else exactly).
//
// Only what the two dialects share is here. Where they differ on purpose nothing is compared:
// tab zones of PRINT "," (the terminal's 8-column rule against GW-BASIC's 14), STR$ (no leading
// blank here), UCASE$ and LCASE$ (not in GW-BASIC), TIME$ (the terminal's "HH MM SS "),
// RANDOMIZE without a seed (from the clock here, a question there), whole numbers for AND, OR,
// integer division and MOD (32 bits here, 16 there), a FOR that runs no time (its variable keeps
// the first value here, GW-BASIC adds the step), STEP 0 (loops until the variable passes the limit
// by other means here, runs once there), and SOUND, BEEP, CLICK, SAY and SLEEP, which are the
// terminal's own.
#include "basicrun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using basictest::runbasic;

namespace {

struct oraclecase {
    const char* name;
    int firstline; // each program lives in lines of its own and ends with RETURN
    const char* body;
};

const oraclecase cases[] = {
    {"precedence", 1000,
     "1000 PRINT 1+2*3: PRINT -2^2: PRINT 2^3^2: PRINT 7\\2: PRINT 7 MOD 3: PRINT -7 MOD 3\n"
     "1010 PRINT 10/4: PRINT 2*-3: PRINT 2^-1: PRINT (1+2)*3: PRINT 7\\2*2: PRINT 1+7 MOD 3*2\n"
     "1020 PRINT 1<2: PRINT 1>2: PRINT NOT 0: PRINT 5 AND 3: PRINT 5 OR 3: PRINT NOT 1=2\n"
     "1030 PRINT 1=1 AND 2=2: PRINT 1 OR 0 AND 0: PRINT -3^2+10: PRINT 2+3=5: PRINT 10-4-3\n"
     "1040 PRINT 100/10/5: PRINT 2^10: PRINT 1E20: PRINT 1/3: PRINT 0.1+0.2: PRINT 1E-3\n"
     "1050 RETURN\n"},
    {"numberfunctions", 2000,
     "2000 PRINT INT(-2.5): PRINT INT(2.5): PRINT FIX(-2.5): PRINT ABS(-3): PRINT SGN(-7)\n"
     "2010 PRINT SGN(0): PRINT SQR(2): PRINT EXP(1): PRINT LOG(10): PRINT ATN(1)*4\n"
     "2020 PRINT SIN(1): PRINT COS(1): PRINT TAN(1): PRINT VAL(\"12.5\")+1: PRINT VAL(\"x\")\n"
     "2030 RETURN\n"},
    {"texts", 3000,
     "3000 A$=\"Ahoj svet\": PRINT A$+\"!\": PRINT LEN(A$): PRINT LEFT$(A$,4): PRINT RIGHT$(A$,4)\n"
     "3010 PRINT MID$(A$,2,3): PRINT MID$(A$,6): PRINT MID$(A$,20)+\"|\": PRINT INSTR(A$,\"o\")\n"
     "3020 PRINT INSTR(4,A$,\"o\"): PRINT INSTR(A$,\"z\"): PRINT ASC(\"A\"): PRINT "
     "CHR$(66)+CHR$(67)\n"
     "3030 PRINT \"a\"<\"b\": PRINT \"abc\"=\"abc\": PRINT \"b\">\"ab\": PRINT \"A\"<\"a\"\n"
     "3040 B$=\"\": FOR I=1 TO 5: B$=B$+CHR$(64+I): NEXT I: PRINT B$; \"|\"; LEFT$(B$,0); \"|\"\n"
     "3050 RETURN\n"},
    {"forloops", 4000,
     "4000 FOR I=1 TO 3: PRINT I: NEXT I: PRINT I\n"
     "4010 FOR I=3 TO 1 STEP -1: PRINT I: NEXT I: PRINT I\n"
     "4020 FOR I=5 TO 1: PRINT \"never\": NEXT I\n"
     "4030 FOR I=1 TO 0 STEP -1: PRINT I: NEXT I: PRINT I\n"
     "4060 FOR I=0 TO 1 STEP 0.25: PRINT I: NEXT I\n"
     "4070 FOR I=1 TO 2: FOR J=1 TO 2: PRINT I*10+J: NEXT J, I\n"
     "4080 L=3: FOR I=1 TO L: L=1: PRINT I: NEXT I\n"
     "4090 FOR I=1 TO 3: FOR J=1 TO 5: IF J=2 THEN 4100\n"
     "4095 NEXT J\n"
     "4100 PRINT I: NEXT I\n"
     "4110 RETURN\n"},
    {"gosubs", 5000,
     "5000 D=0: GOSUB 5100: PRINT \"back\": PRINT D\n"
     "5010 RETURN\n"
     "5100 D=D+1: PRINT D: IF D<4 THEN GOSUB 5100\n"
     "5110 PRINT -D: RETURN\n"},
    {"ongoto", 6000,
     "6000 FOR K=0 TO 4: ON K GOSUB 6100, 6200, 6300: NEXT K\n"
     "6010 ON 2 GOTO 6020, 6030\n"
     "6020 PRINT \"wrong\"\n"
     "6030 PRINT \"right\": RETURN\n"
     "6100 PRINT \"one\": RETURN\n"
     "6200 PRINT \"two\": RETURN\n"
     "6300 PRINT \"three\": RETURN\n"},
    {"readdata", 7000,
     "7000 RESTORE 7100: READ A, B$, C: PRINT A: PRINT B$: PRINT C\n"
     "7010 READ D$: PRINT D$: RESTORE 7110: READ X$, E: PRINT E: RESTORE 7100: READ F: PRINT F\n"
     "7020 RETURN\n"
     "7100 DATA 1, \"x, y\", -3.5\n"
     "7110 DATA ahoj svet, 42\n"},
    {"ifelse", 8000,
     "8000 FOR I=1 TO 4\n"
     "8010 IF I=1 THEN PRINT \"a\" ELSE IF I=2 THEN PRINT \"b\" ELSE PRINT \"c\": PRINT \"c2\"\n"
     "8020 IF I>2 THEN IF I=4 THEN PRINT \"four\" ELSE PRINT \"three\"\n"
     "8030 IF I=2 THEN 8050\n"
     "8040 PRINT \"not two\"\n"
     "8050 NEXT I\n"
     "8060 IF 0 THEN PRINT \"x\": PRINT \"y\"\n"
     "8070 IF -1 THEN PRINT \"true\" ELSE PRINT \"false\"\n"
     "8080 RETURN\n"},
    {"whilewend", 9000,
     "9000 I=0: WHILE I<3: I=I+1: J=0: WHILE J<I: J=J+1: WEND: PRINT I*J: WEND\n"
     "9010 WHILE 0: PRINT \"never\": WEND: PRINT \"done\"\n"
     "9020 RETURN\n"},
    {"arrays", 10000,
     "10000 DIM M(3,4), N$(2): FOR I=0 TO 3: FOR J=0 TO 4: M(I,J)=I*J: NEXT J, I\n"
     "10010 PRINT M(3,4): PRINT M(2,3): N$(2)=\"z\": PRINT N$(2)+N$(1)+\"|\"\n"
     "10020 Q(10)=5: PRINT Q(10): PRINT Q(0)\n"
     "10030 RETURN\n"},
};

// The lines of a print-out with every number in one form.
std::vector<std::string> normalised(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string out;
        for (std::string word; words >> word;) {
            char* end = nullptr;
            const double value = std::strtod(word.c_str(), &end);
            if (!word.empty() && *end == '\0' &&
                word.find_first_of("0123456789") != std::string::npos) {
                char number[32];
                std::snprintf(number, sizeof number, "%.5g", value == 0 ? 0.0 : value);
                word = number;
            }
            out += (out.empty() ? "" : " ") + word;
        }
        lines.push_back(out);
    }
    return lines;
}

std::string readfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    std::string withoutcr;
    for (const char c : text)
        if (c != '\r')
            withoutcr += c;
    return withoutcr;
}

} // namespace

TEST(oracle, thelanguagecoreprintsasgwbasicdoes) {
    if (std::system("command -v pcbasic >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pcbasic is not installed (Debian package python3-pcbasic)";
    // One pcbasic run for all of them: its start-up takes seconds. Each program is a subroutine
    // that begins by printing its name.
    std::string all;
    int line = 10;
    for (const oraclecase& c : cases) {
        all += std::to_string(line) + " PRINT \"==" + c.name + "\": GOSUB " +
               std::to_string(c.firstline) + "\n";
        line += 10;
    }
    all += std::to_string(line) + " END\n";
    for (const oraclecase& c : cases)
        all += c.body;
    std::ofstream("ORACLE.BAS", std::ios::binary) << all;
    std::remove("ORACLE.TXT");
    ASSERT_EQ(std::system("pcbasic ORACLE.BAS -n -q -o=ORACLE.TXT </dev/null >/dev/null 2>&1"), 0);
    const std::vector<std::string> theirs = normalised(readfile("ORACLE.TXT"));

    // Ours: the same subroutines, each run as a program of its own.
    std::vector<std::string> ours;
    for (const oraclecase& c : cases) {
        const auto result = runbasic("10 PRINT \"==" + std::string(c.name) + "\": GOSUB " +
                                     std::to_string(c.firstline) + ": END\n" + c.body);
        EXPECT_EQ(result.error, "") << c.name;
        for (const std::string& printed : normalised(result.output))
            ours.push_back(printed);
    }
    // Compared program by program, so that a difference names its program.
    std::string name;
    size_t i = 0;
    for (; i < ours.size() && i < theirs.size(); ++i) {
        if (ours[i].rfind("==", 0) == 0)
            name = ours[i];
        EXPECT_EQ(ours[i], theirs[i]) << "in " << name << ", printed line " << i + 1;
        if (ours[i] != theirs[i])
            break;
    }
    EXPECT_EQ(ours.size(), theirs.size());
}
