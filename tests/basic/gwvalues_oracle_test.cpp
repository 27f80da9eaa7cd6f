// The value functions beside pcbasic, a GW-BASIC emulator: generated programs print numbers,
// sums, products, quotients, functions, STR$, VAL, PRINT USING fields, RND sequences and INPUT
// answers, and every line must equal what our functions make of the same text. One pcbasic run
// per table: its start-up takes seconds.
#include "gworacle.h"

#include "basic/inputfields.h"
#include "basic/numberformat.h"
#include "basic/numbers.h"
#include "basic/printusing.h"
#include "basic/randomiser.h"
#include "basic/val.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace zov::basic;
using gworacle::programbuilder;

namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

void expectsame(const std::string& name, const programbuilder& program, bool prefixonly = false,
                const std::string& input = "") {
    const std::string actual = gworacle::runpcbasic(name, program.source(), input);
    const auto found = gworacle::differences(program, actual, prefixonly);
    EXPECT_TRUE(found.empty()) << name << ": " << found.size() << "+ differences\n"
                               << joined(found);
}

// Positive numeric literals of every kind, as a program would write them.
class literalmaker {
  public:
    explicit literalmaker(unsigned seed) : random_(seed) {}
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    std::string digits(int count) {
        std::string s(1, static_cast<char>('1' + below(9)));
        for (int i = 1; i < count; ++i)
            s += static_cast<char>('0' + below(10));
        return s;
    }
    std::string literal() {
        switch (below(6)) {
        case 0:
            return std::to_string(below(3) == 0 ? below(10) : below(32768));
        case 1: { // up to 7 digits with a point somewhere
            std::string d = digits(1 + below(7));
            d.insert(static_cast<std::size_t>(below(static_cast<int>(d.size()) + 1)), ".");
            return d;
        }
        case 2: { // exponent form
            std::string d = digits(1 + below(7));
            if (d.size() > 1)
                d.insert(1, ".");
            return d + (below(2) ? "E" : "E-") + std::to_string(below(30));
        }
        case 3: { // a double by its digits
            std::string d = digits(8 + below(9));
            d.insert(static_cast<std::size_t>(below(static_cast<int>(d.size()) + 1)), ".");
            return d;
        }
        case 4: { // D exponent
            std::string d = digits(1 + below(16));
            if (d.size() > 1)
                d.insert(1, ".");
            return d + (below(2) ? "D" : "D-") + std::to_string(below(30));
        }
        default: { // a suffix
            std::string d = digits(1 + below(9));
            if (below(2))
                d.insert(static_cast<std::size_t>(below(static_cast<int>(d.size()) + 1)), ".");
            return d + (below(2) ? "#" : "!");
        }
        }
    }
    // A literal, or its negation in parentheses, and its value.
    std::pair<std::string, gwnumber> operand() {
        const std::string text = literal();
        const numberliteral read = readnumberliteral(text, 0);
        EXPECT_EQ(read.length, text.size()) << text;
        // (A negated zero is left out: pcbasic keeps its sign, which only PRINT USING shows.)
        if (below(3) == 0 && !read.value.iszero())
            return {"(-" + text + ")", negate(read.value)};
        return {text, read.value};
    }

  private:
    std::mt19937 random_;
};

// Adds `statement` expecting the values' PRINT texts on one line; skipped when computing them
// raises an error (those cases have tables of their own).
void addprint(programbuilder& program, const std::string& expressions,
              const std::vector<std::function<gwnumber()>>& values) {
    std::string expected;
    try {
        for (const auto& value : values)
            expected += printtext(value());
    } catch (const gwerror&) {
        return;
    }
    program.add("PRINT " + expressions, expected + "\n");
}

} // namespace

class gwvaluesoracle : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!gworacle::havepcbasic())
            GTEST_SKIP() << "pcbasic is not installed (Debian package python3-pcbasic)";
    }
};

TEST_F(gwvaluesoracle, literalsandarithmeticprintasgwbasic) {
    literalmaker make(20261216);
    programbuilder program;
    for (int i = 0; i < 350; ++i) {
        const auto [a, x] = make.operand();
        const auto [b, y] = make.operand();
        addprint(program, a, {[&] { return x; }});
        addprint(program, a + "+" + b + ";" + a + "-" + b,
                 {[&] { return add(x, y); }, [&] { return subtract(x, y); }});
        addprint(program, a + "*" + b + ";" + a + "/" + b,
                 {[&] { return multiply(x, y); }, [&] { return divide(x, y); }});
    }
    ASSERT_GT(program.statements(), 900);
    expectsame("ARITH", program);
}

TEST_F(gwvaluesoracle, functionsandconversionsasgwbasic) {
    literalmaker make(77);
    // Several programs: a GW-BASIC program and its texts share 64 KB.
    for (int part = 0; part < 4; ++part) {
        programbuilder program;
        for (int i = 0; i < 45; ++i) {
            const auto [a, x] = make.operand();
            const auto [b, y] = make.operand();
            addprint(program, "INT(" + a + ");FIX(" + a + ");CINT(" + a + ")",
                     {[&] { return floorwhole(x); }, [&] { return truncatewhole(x); },
                      [&] { return tointeger(x); }});
            addprint(program, "CSNG(" + a + ");CDBL(" + a + ");ABS(" + a + ");SGN(" + a + ")",
                     {[&] { return tosingle(x); }, [&] { return todouble(x); },
                      [&] { return absolute(x); }, [&] { return sgn(x); }});
            addprint(program, "SQR(ABS(" + a + "));ATN(" + a + ");LOG(ABS(" + a + "))",
                     {[&] { return applyfloatfunction(floatfunction::sqr, absolute(x)); },
                      [&] { return applyfloatfunction(floatfunction::atn, x); },
                      [&] { return applyfloatfunction(floatfunction::log, absolute(x)); }});
            addprint(program, "SIN(" + a + ");COS(" + a + ");TAN(" + a + ")",
                     {[&] { return applyfloatfunction(floatfunction::sin, x); },
                      [&] { return applyfloatfunction(floatfunction::cos, x); },
                      [&] { return applyfloatfunction(floatfunction::tan, x); }});
            addprint(program, "EXP(" + a + "/1000)", {[&] {
                         return applyfloatfunction(floatfunction::exp,
                                                   divide(x, gwnumber::integer(1000)));
                     }});
            addprint(program, a + "\\" + b + ";" + a + " AND " + b + ";" + a + " OR " + b,
                     {[&] { return intdivide(x, y); }, [&] { return logicaland(x, y); },
                      [&] { return logicalor(x, y); }});
            addprint(program,
                     a + " XOR " + b + ";" + a + " EQV " + b + ";" + a + " IMP " + b + ";NOT " + a,
                     {[&] { return logicalxor(x, y); }, [&] { return logicaleqv(x, y); },
                      [&] { return logicalimp(x, y); }, [&] { return logicalnot(x); }});
            // pcbasic's MOD is wrong for a negative dividend with a zero remainder or a negative
            // divisor; only the cases it gets right are compared.
            try {
                const int dividend = cint(x), divisor = cint(y);
                if (dividend >= 0 || (divisor > 0 && dividend % divisor != 0))
                    addprint(program, a + " MOD " + b, {[&] { return modulo(x, y); }});
            } catch (const gwerror&) {
            }
            try {
                program.add("PRINT HEX$(" + a + ");\" \";OCT$(" + a + ")",
                            hextext(x) + " " + octtext(x) + "\n");
            } catch (const gwerror&) {
            }
            try {
                program.add("PRINT STR$(" + a + ");\"|\"", strtext(x) + "|\n");
            } catch (const gwerror&) {
            }
            // "-2" in a program is minus applied to the integer 2: a single.
            const int n = make.below(9) - 4;
            const gwnumber exponent = n < 0 ? negate(gwnumber::integer(-n)) : gwnumber::integer(n);
            const std::string small = std::to_string(n);
            addprint(program, a + "^" + small + ";" + a + "^(" + small + "/2)",
                     {[&] { return power(x, exponent); },
                      [&] { return power(x, divide(exponent, gwnumber::integer(2))); }});
        }
        expectsame("FUNCS" + std::to_string(part), program);
    }
}

TEST_F(gwvaluesoracle, softerrorsgoonwiththelargestnumber) {
    programbuilder program;
    const struct {
        const char* expression;
        std::function<gwnumber()> compute;
    } rows[] = {
        {"1E+38*10", [] { return multiply(val("1E+38"), gwnumber::integer(10)); }},
        {"(-1D+38)*10", [] { return multiply(negate(val("1D+38")), gwnumber::integer(10)); }},
        {"1/0", [] { return divide(gwnumber::integer(1), gwnumber::integer(0)); }},
        {"-5\\0", [] { return intdivide(gwnumber::integer(-5), gwnumber::integer(0)); }},
        {"7 MOD 0", [] { return modulo(gwnumber::integer(7), gwnumber::integer(0)); }},
        {"2^200", [] { return power(gwnumber::integer(2), gwnumber::integer(200)); }},
        {"0^-1.5", [] { return power(gwnumber::integer(0), val("-1.5")); }},
        {"EXP(100)", [] { return applyfloatfunction(floatfunction::exp, val("100")); }},
        {"VAL(\"1E400\")", [] { return val("1E400"); }},
        {"VAL(\"-1D400\")", [] { return val("-1D400"); }},
    };
    for (const auto& row : rows) {
        try {
            row.compute();
            ADD_FAILURE() << row.expression << " raised no error";
        } catch (const gwerror& error) {
            ASSERT_TRUE(error.soft()) << row.expression;
            program.add(std::string("PRINT ") + row.expression,
                        std::string(error.what()) + "\n" + printtext(error.result()) + "\n");
        }
    }
    expectsame("SOFT", program);
}

TEST_F(gwvaluesoracle, valreadsasgwbasic) {
    std::vector<std::string> texts = {
        "12 ",
        "12ABC",
        "1D2",
        " - 5",
        "1 2 3",
        "&H10",
        "&HFFFF",
        "&H7fff",
        "&17",
        "&",
        "",
        "  ",
        ".",
        "-.5",
        "1E",
        "1E+",
        "1e-3",
        "+7",
        "--5",
        "1.2.3",
        "99999",
        "32767",
        "32768",
        "-32768",
        "0.0",
        "0E-5",
        "12345678",
        "1.0000000001",
        "123456789012345678",
        "1!2",
        "3#",
        "1.5D-3",
        "\t12",
        "1,5",
        "5-3",
        "1E38",
        "1.7E38",
        "2E-39",
    };
    literalmaker make(5);
    const std::string alphabet = "0123456789 .+-EDed";
    for (int i = 0; i < 300; ++i) {
        std::string s;
        const int length = 1 + make.below(12);
        for (int j = 0; j < length; ++j)
            s += alphabet[static_cast<std::size_t>(make.below(static_cast<int>(alphabet.size())))];
        // A long exponent makes pcbasic work for minutes (it multiplies by ten that often).
        const auto e = s.find_first_of("EDed");
        if (e != std::string::npos && s.find_first_of("0123456789", e) != std::string::npos &&
            s.size() - s.find_first_of("0123456789", e) > 2)
            continue;
        texts.push_back(s);
    }
    programbuilder program;
    for (const auto& text : texts) {
        try {
            program.add("PRINT VAL(\"" + text + "\")", printtext(val(text)) + "\n");
        } catch (const gwerror&) {
        }
    }
    expectsame("VAL", program);
}

TEST_F(gwvaluesoracle, printusingasgwbasic) {
    struct row {
        std::string format;
        std::vector<usingvalue> values;
        std::string list;
    };
    std::vector<row> rows = {
        {"##.##", {val("3.14159")}, "3.14159"},
        {"###.##", {val("-0.5")}, "-0.5"},
        {"#.##", {val("123.456")}, "123.456"},
        {"+##.#", {val("5")}, "5"},
        {"##.#-", {val("-5")}, "-5"},
        {"##.#+", {val("5")}, "5"},
        {"**###.##", {val("12.3")}, "12.3"},
        {"$$###.##", {val("12.3")}, "12.3"},
        {"**$##.##", {val("-12.3")}, "-12.3"},
        {"#,###,###.##", {val("1234567.891")}, "1234567.891"},
        {"##.##^^^^", {val("12345")}, "12345"},
        {"+.##^^^^", {val("-0.000123")}, "-0.000123"},
        {"#^^^^", {val("1")}, "1"},
        {".###", {val("0")}, "0"},
        {"!", {std::string("hello")}, "\"hello\""},
        {"&", {std::string("hello")}, "\"hello\""},
        {"\\  \\|", {std::string("hello")}, "\"hello\""},
        {"\\\\", {std::string("hello")}, "\"hello\""},
        {"A _# B ## C", {val("7"), val("8")}, "7,8"},
        {"[##]", {val("1"), val("22"), val("333")}, "1,22,333"},
        {"x ! y & z", {std::string("ab"), std::string("cd")}, "\"ab\",\"cd\""},
        {"###", {val("123456")}, "123456"},
        {"#.#", {val("-9.99")}, "-9.99"},
        {"##.##", {val("1D20")}, "1D20"},
        {"###.##", {val("1.23456789012345#")}, "1.23456789012345#"},
        {"$$#", {val("-1")}, "-1"},
        {"#", {gwnumber::integer(5)}, "5%"},
        {"_##", {val("1")}, "1"},
    };
    literalmaker make(99);
    const char* prefixes[] = {"", "+", "$$", "**", "**$"};
    for (int i = 0; i < 250; ++i) {
        std::string field = prefixes[make.below(5)];
        const int before = make.below(6);
        for (int j = 0; j < before; ++j)
            field += (j == 1 && make.below(3) == 0) ? "," : "#";
        if (make.below(2)) {
            field += ".";
            field += std::string(static_cast<std::size_t>(make.below(5)), '#');
        }
        if (make.below(4) == 0)
            field += "^^^^";
        if (field[0] != '+' && make.below(4) == 0)
            field += make.below(2) ? "-" : "+";
        const auto [a, x] = make.operand();
        rows.push_back({field, {x}, a});
    }
    programbuilder program;
    for (const row& r : rows) {
        try {
            program.add("PRINT USING \"" + r.format + "\";" + r.list,
                        printusing(r.format, r.values) + "\n");
        } catch (const gwerror&) {
        }
    }
    expectsame("USING", program);
}

TEST_F(gwvaluesoracle, rndsequencesequalgwbasicsovertenthousanddraws) {
    // Each seed: the first 50 values printed, then (for four) 10,000 draws checked in sums of 500
    // of RND * 2^24 (the generator's whole state, exact in a double), and RND(0) and RND(1).
    // Printing every value would keep pcbasic busy for minutes.
    const struct {
        const char* statement; // how the sequence is started
        std::function<void(randomiser&)> start;
        bool long_ = true; // the 10,000 draws too (pcbasic needs about 20 s for each)
    } seeds[] = {
        {"X=0", [](randomiser&) {}},
        {"RANDOMIZE 1", [](randomiser& r) { r.randomize(gwnumber::integer(1)); }},
        {"RANDOMIZE -5", [](randomiser& r) { r.randomize(negate(gwnumber::integer(5))); }, false},
        {"RANDOMIZE 12345", [](randomiser& r) { r.randomize(gwnumber::integer(12345)); }, false},
        {"RANDOMIZE 2.5", [](randomiser& r) { r.randomize(val("2.5")); }},
        {"RANDOMIZE 1#/3",
         [](randomiser& r) { r.randomize(divide(val("1#"), gwnumber::integer(3))); }, false},
        {"X=RND(-3)", [](randomiser& r) { r.rnd(negate(gwnumber::integer(3))); }},
        {"X=RND(-.25)", [](randomiser& r) { r.rnd(negate(val(".25"))); }, false},
    };
    programbuilder program;
    const gwnumber scale = gwnumber::fromwhole(numberkind::single, 1 << 24);
    for (const auto& seed : seeds) {
        randomiser r;
        seed.start(r);
        std::string first;
        for (int line = 0; line < 10; ++line) {
            for (int i = 0; i < 5; ++i)
                first += printtext(r.rnd());
            first += "\n";
        }
        // CLEAR restarts the generator, so that each sequence starts from GW-BASIC's own state.
        program.add(std::string("CLEAR: ") + seed.statement +
                        ": FOR I=1 TO 10: PRINT RND;RND;RND;RND;RND: NEXT",
                    first);
        std::string sums;
        for (int block = 0; block < 20 && seed.long_; ++block) {
            gwnumber sum = todouble(gwnumber::integer(0));
            for (int i = 0; i < 500; ++i)
                sum = add(sum, todouble(multiply(r.rnd(), scale)));
            sums += printtext(sum) + "\n";
        }
        if (seed.long_)
            program.add("FOR B=1 TO 20: S#=0: FOR I=1 TO 500: S#=S#+RND*16777216#: NEXT: PRINT S#: "
                        "NEXT",
                        sums);
        std::string again = printtext(r.rnd(gwnumber::integer(0)));
        again += printtext(r.rnd(gwnumber::integer(1)));
        again += printtext(r.rnd(gwnumber::integer(0)));
        program.add("PRINT RND(0);RND(1);RND(0)", again + "\n");
    }
    expectsame("RND", program);
}

TEST_F(gwvaluesoracle, inputanswersasgwbasic) {
    // One INPUT of a number and a text, answered again and again; pcbasic echoes each answer.
    const std::vector<std::string> answers = {
        "1,2",      "abc,x",   "  12 34 , \" hi \" ", "1",           "1,2,3", "1e400,x",
        "\"5\",x",  "&H10,y",  "1,\"ab\"c",           " 5 ,  x y  ", ",",     "1 2,\"a,b\"  ",
        "-1.5E3,z", "1.2.3,w", ".5 , \"\"",           "1D2,v",       "7",     "+3,\" q \"",
    };
    programbuilder program;
    std::string expected, typed;
    for (const auto& answer : answers) {
        typed += answer + "\n";
        expected += "? " + answer + "\n";
        const auto read = readinputanswer(answer, {fieldwant::number, fieldwant::text});
        if (!read) {
            expected += "?Redo from start\n";
            continue;
        }
        if (read->overflowed)
            expected += "Overflow\n";
        // A is a single: the value is stored as one.
        expected += printtext(tosingle(std::get<gwnumber>(read->values[0]))) + "[" +
                    std::get<std::string>(read->values[1]) + "]\n";
    }
    program.add("INPUT A,B$: PRINT A;\"[\";B$;\"]\": GOTO 10", expected);
    expectsame("INPUT", program, true, typed);
}
