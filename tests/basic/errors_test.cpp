// Errors a user can act on: every one names its line, what was expected, or what went wrong.
#include "basicrun.h"

#include "basic/basic.h"
#include "runtime/stack.h"
#include "settings/texts.h"

#include <gtest/gtest.h>

using basictest::runbasic;
using basictest::runsetup;
using zov::basic::failure;

namespace {

struct errorcase {
    const char* name;
    const char* source;
    failure kind;
    int line;
    const char* message; // "" when the kind and line say enough
};

const errorcase errorcases[] = {
    // while loading: nothing runs, so nothing is printed
    {"unclosedparenthesis", "10 PRINT 1\n20 PRINT (1\n", failure::syntax, 20,
     "Error in line 20: expected \")\"."},
    {"forwithoutequals", "10 FOR I 1 TO 2\n", failure::syntax, 10,
     "Error in line 10: expected \"=\"."},
    {"forwithoutto", "10 FOR I=1 2\n", failure::syntax, 10, "Error in line 10: expected \"TO\"."},
    {"barename", "10 X\n", failure::syntax, 10, "Error in line 10: expected \"=\"."},
    {"gotowithoutline", "10 GOTO\n", failure::syntax, 10,
     "Error in line 10: expected a line number."},
    {"missingoperand", "10 REM\n20 PRINT 1 +\n", failure::syntax, 20,
     "Error in line 20: expected an expression."},
    {"notastatement", "10 PRINT 1\n20 THEN\n", failure::syntax, 20,
     "Error in line 20: expected a statement."},
    {"junkafterstatement", "10 END 5\n", failure::syntax, 10,
     "Error in line 10: expected the end of the statement."},
    {"ifwithoutthen", "10 IF 1 PRINT\n", failure::syntax, 10,
     "Error in line 10: expected \"THEN\"."},
    {"readwithoutvariable", "10 READ 5\n", failure::syntax, 10,
     "Error in line 10: expected a variable."},
    {"toodeep", "10 A=((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1\n",
     failure::syntax, 10, "Error in line 10: expected a simpler expression."},
    {"nolinenumber", "10 PRINT 1\n\nPRINT 2\n", failure::nolinenumber, 4,
     "Line 4 of the file does not start with a line number."},
    {"linenumbertwice", "10 PRINT 1\n10 PRINT 2\n", failure::duplicateline, 10,
     "Line 10 is in the program twice."},
    {"leadingzeroscount", "00000000010 PRINT 1\n010 PRINT 2\n", failure::duplicateline, 10,
     "Line 10 is in the program twice."},
    {"characterwithoutbyte", "10 PRINT 1\n20 PRINT \"жаба\"\n", failure::encoding, 20,
     "Line 20 holds a character that Windows-1250 does not have."},
    // while running: what was printed before stays
    {"undefinedline", "10 GOTO 50\n", failure::undefinedline, 10, "Undefined line number in 10"},
    {"gosubundefined", "10 GOSUB 50\n", failure::undefinedline, 10, ""},
    {"restoreundefined", "10 RESTORE 50\n", failure::undefinedline, 10, ""},
    {"returnwithoutgosub", "10 PRINT 1\n20 RETURN\n", failure::returnwithoutgosub, 20,
     "RETURN without GOSUB in 20"},
    {"nextwithoutfor", "10 NEXT I\n", failure::nextwithoutfor, 10, "NEXT without FOR in 10"},
    {"nextofanotherloop", "10 FOR I=1 TO 2\n20 NEXT J\n", failure::nextwithoutfor, 20, ""},
    {"wendwithoutwhile", "10 WEND\n", failure::wendwithoutwhile, 10, "WEND without WHILE in 10"},
    {"forwithoutnext", "10 FOR I=2 TO 1\n", failure::forwithoutnext, 10, "FOR without NEXT in 10"},
    {"whilewithoutwend", "10 WHILE 0\n", failure::whilewithoutwend, 10, ""},
    {"textintonumber", "10 A=1\n20 A$=A\n", failure::typemismatch, 20, "Type mismatch in 20"},
    {"textplusnumber", "10 PRINT \"a\"+1\n", failure::typemismatch, 10, ""},
    {"numberfunctionoftext", "10 PRINT LEN(5)\n", failure::typemismatch, 10, ""},
    {"readtextintonumber", "10 READ A\n20 DATA abc\n", failure::typemismatch, 10, ""},
    {"divisionbyzero", "10 A=0\n20 PRINT 1/A\n", failure::divisionbyzero, 20,
     "Division by zero in 20"},
    {"modzero", "10 PRINT 5 MOD 0\n", failure::divisionbyzero, 10, ""},
    {"subscriptpastdim", "10 DIM A(5)\n20 A(6)=1\n", failure::subscriptoutofrange, 20,
     "Subscript out of range in 20"},
    {"negativesubscript", "10 PRINT B$(-1)\n", failure::subscriptoutofrange, 10, ""},
    {"subscriptpastdefault", "10 A(11)=1\n", failure::subscriptoutofrange, 10, ""},
    {"wrongdimensions", "10 DIM A(2,2)\n20 PRINT A(1)\n", failure::subscriptoutofrange, 20, ""},
    {"outofdata", "10 DATA 1\n20 READ A,B\n", failure::outofdata, 20, "Out of DATA in 20"},
    {"sqrofnegative", "10 PRINT SQR(-1)\n", failure::illegalfunctioncall, 10,
     "Illegal function call in 10"},
    {"logofzero", "10 PRINT LOG(0)\n", failure::illegalfunctioncall, 10, ""},
    {"midfromzero", "10 PRINT MID$(\"a\",0)\n", failure::illegalfunctioncall, 10, ""},
    {"chrpast255", "10 PRINT CHR$(256)\n", failure::illegalfunctioncall, 10, ""},
    {"ascofnothing", "10 PRINT ASC(\"\")\n", failure::illegalfunctioncall, 10, ""},
    {"leftnegative", "10 PRINT LEFT$(\"a\",-1)\n", failure::illegalfunctioncall, 10, ""},
    {"badhexval", "10 PRINT VAL(\"%XY\")\n", failure::illegalfunctioncall, 10, ""},
    {"onnegative", "10 ON -1 GOTO 10\n", failure::illegalfunctioncall, 10, ""},
    {"overflow", "10 A=1E300\n20 PRINT A*A\n", failure::overflow, 20, "Overflow in 20"},
    {"overflowininteger", "10 PRINT 3E9 AND 1\n", failure::overflow, 10, ""},
    {"stop", "10 PRINT 1\n20 STOP\n30 PRINT 2\n", failure::breakin, 20, "Break in 20"},
    // limits
    {"gosubtoodeep", "10 GOSUB 10\n", failure::gosubtoodeep, 10, "Too many nested GOSUBs in 10"},
    {"arraytoolarge", "10 DIM A(2000000)\n", failure::arraytoolarge, 10, "Array too large in 10"},
    {"arraytoolargebydimensions", "10 DIM A$(1000,1000)\n", failure::arraytoolarge, 10, ""},
    {"arraysbeyondmemory", "10 DIM A(999999), B(999999), C(999999), D(999999)\n20 DIM E(10)\n",
     failure::outofmemory, 20, ""},
    {"dimtwice", "10 DIM A(1)\n20 DIM A(2)\n", failure::duplicatedefinition, 20,
     "Duplicate definition in 20"},
    {"texttoolong", "10 A$=\"x\"\n20 A$=A$+A$: GOTO 20\n", failure::texttoolong, 20,
     "String too long in 20"},
    {"inputpastend", "10 INPUT A\n", failure::inputpastend, 10, "Input past end in 10"},
};

class runerrors : public testing::TestWithParam<errorcase> {};

TEST_P(runerrors, namethelineandwhat) {
    const errorcase& c = GetParam();
    const auto result = runbasic(c.source);
    EXPECT_EQ(result.kind, c.kind) << result.error;
    EXPECT_EQ(result.line, c.line) << result.error;
    if (*c.message) {
        EXPECT_EQ(result.error, c.message);
    }
    // A run that ends with an error leaves no return line behind.
    EXPECT_TRUE(zov::stackempty());
}

INSTANTIATE_TEST_SUITE_P(everyerror, runerrors, testing::ValuesIn(errorcases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST(errors, aloaderrorrunsnothing) {
    const auto result = runbasic("10 PRINT \"first\"\n20 PRINT (\n");
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.line, 20);
}

TEST(errors, inthelanguageoftheinterface) {
    zovtest::fakehost host;
    for (const auto& [base, message] :
         std::vector<std::pair<int, std::string>>{{1000, "Dělení nulou v řádku 10"},
                                                  {2000, "Division by zero in 10"},
                                                  {3000, "Delenie nulou v riadku 10"}}) {
        zov::languagebase = base;
        try {
            zov::basic::runprogram(
                *zov::basic::loadprogram("0 OPTION TERMINAL\n10 PRINT 1/0\n"), {});
            ADD_FAILURE() << "no error";
        } catch (const zov::basic::basicerror& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
    zov::languagebase = 1000;
}

// A program that loops without printing still delivers messages, so the window stays alive
// and a break request set by a key reaches it at its next statement.
TEST(errors, breakendsanendlessloop) {
    zovtest::fakehost host;
    zov::languagebase = 2000;
    int deliveries = 0;
    host.loop.ondeliver = [&deliveries] {
        if (++deliveries == 3)
            zov::basic::breakrequested = true;
    };
    try {
        zov::basic::runprogram(*zov::basic::loadprogram("10 A=A+1\n20 GOTO 10\n"), {});
        ADD_FAILURE() << "the loop ended by itself";
    } catch (const zov::basic::basicerror& e) {
        EXPECT_EQ(e.kind(), failure::breakin);
        EXPECT_TRUE(e.line() == 10 || e.line() == 20);
        EXPECT_EQ(std::string(e.what()), "Break in " + std::to_string(e.line()));
    }
    EXPECT_EQ(deliveries, 3);
    host.loop.ondeliver = {};
    zov::languagebase = 1000;
}

TEST(errors, astatementlimitendsarun) {
    runsetup setup;
    setup.statementlimit = 1000;
    const auto result = runbasic("10 GOTO 10\n", setup);
    EXPECT_EQ(result.kind, failure::statementlimit);
}

// A line longer than 4096 bytes is refused, so no expression nests deeper than such a line allows.
TEST(errors, alonglineisrefused) {
    std::string sum = "20 A=1";
    while (sum.size() <= zov::basic::maxlinelength)
        sum += "+1";
    const auto result = runbasic("10 PRINT 1\n" + sum + "\n");
    EXPECT_EQ(result.kind, failure::linetoolong);
    EXPECT_EQ(result.line, 20);
    EXPECT_EQ(result.error, "Line 20 is too long.");
    EXPECT_EQ(runbasic(sum.substr(0, zov::basic::maxlinelength) + "\n").error, "");
}
