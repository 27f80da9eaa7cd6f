// GW-BASIC's values as tables of cases: what a program sees of numbers, their text, VAL, the
// literals of program text, PRINT USING, the generator and INPUT answers.
#include "basic/inputfields.h"
#include "basic/numberformat.h"
#include "basic/numbers.h"
#include "basic/printusing.h"
#include "basic/randomiser.h"
#include "basic/val.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zov::basic;

namespace {
gwnumber n(const char* text) {
    return val(text);
}
gwnumber i(int v) {
    return gwnumber::integer(v);
}

// The error number a computation raises, 0 for none; `soft` tells whether it carried a result.
int errorof(const std::function<void()>& compute, bool* soft = nullptr) {
    try {
        compute();
    } catch (const gwerror& error) {
        if (soft)
            *soft = error.soft();
        return error.number();
    }
    return 0;
}
} // namespace

TEST(gwnumbers, wholenumbersroundhalvesawayfromzero) {
    const struct {
        const char* value;
        int cint;
    } rows[] = {{"2.5", 3},         {"-2.5", -3},         {"1.5", 2},   {"-1.5", -2},
                {"2.4999", 2},      {"0.5", 1},           {"-0.5", -1}, {"0.4999999", 0},
                {"32767.4", 32767}, {"-32768.4", -32768}, {"1.5#", 2}};
    for (const auto& row : rows)
        EXPECT_EQ(cint(n(row.value)), row.cint) << row.value;
    EXPECT_EQ(errorof([] { cint(n("32767.5")); }), gwerrornumber::overflow);
    EXPECT_EQ(errorof([] { cint(n("-32768.5")); }), gwerrornumber::overflow);
    EXPECT_EQ(cintunsigned(n("65535")), 65535);
    EXPECT_EQ(cintunsigned(i(-1)), 65535);
    EXPECT_EQ(errorof([] { cintunsigned(n("65536")); }), gwerrornumber::overflow);
}

TEST(gwnumbers, operatorsgiveGWresultsandkinds) {
    const struct {
        const char* what;
        std::function<gwnumber()> compute;
        const char* text;
        numberkind kind;
    } rows[] = {
        {"-2.5\\1", [] { return intdivide(n("-2.5"), i(1)); }, "-3", numberkind::integer},
        {"7\\2", [] { return intdivide(i(7), i(2)); }, "3", numberkind::integer},
        {"-7\\2", [] { return intdivide(i(-7), i(2)); }, "-3", numberkind::integer},
        {"-17 MOD -3", [] { return modulo(i(-17), i(-3)); }, "-2", numberkind::integer},
        {"-18 MOD 3", [] { return modulo(i(-18), i(3)); }, "0", numberkind::integer},
        {"17 MOD -3", [] { return modulo(i(17), i(-3)); }, "2", numberkind::integer},
        {"5.5 MOD 2", [] { return modulo(n("5.5"), i(2)); }, "0", numberkind::integer},
        {"2.5 AND 7", [] { return logicaland(n("2.5"), i(7)); }, "3", numberkind::integer},
        {"NOT 0", [] { return logicalnot(i(0)); }, "-1", numberkind::integer},
        {"NOT -2.5", [] { return logicalnot(n("-2.5")); }, "2", numberkind::integer},
        {"5 XOR 3", [] { return logicalxor(i(5), i(3)); }, "6", numberkind::integer},
        {"5 EQV 3", [] { return logicaleqv(i(5), i(3)); }, "-7", numberkind::integer},
        {"5 IMP 3", [] { return logicalimp(i(5), i(3)); }, "-5", numberkind::integer},
        {"-1 OR 0", [] { return logicalor(i(-1), i(0)); }, "-1", numberkind::integer},
        {"32767+1", [] { return add(i(32767), i(1)); }, "32768", numberkind::single},
        {"1#+1", [] { return add(n("1#"), i(1)); }, "2", numberkind::dbl},
        {"1/3", [] { return divide(i(1), i(3)); }, ".3333334", numberkind::single},
        {"1#/3", [] { return divide(n("1#"), i(3)); }, ".3333333333333333", numberkind::dbl},
        {"2^-1^2", [] { return power(power(i(2), negate(i(1))), i(2)); }, ".25",
         numberkind::single},
        {"2^10", [] { return power(i(2), i(10)); }, "1024", numberkind::single},
        {"2#^2", [] { return power(n("2#"), i(2)); }, "4", numberkind::single},
        {"-(-32768)", [] { return negate(i(-32768)); }, "32768", numberkind::single},
        {"INT(-2.5)", [] { return floorwhole(n("-2.5")); }, "-3", numberkind::single},
        {"FIX(-2.5)", [] { return truncatewhole(n("-2.5")); }, "-2", numberkind::single},
        {"CSNG(1.23456789#)", [] { return tosingle(n("1.23456789#")); }, "1.234568",
         numberkind::single},
        {"CDBL(.1)", [] { return todouble(n(".1")); }, ".1000000014901161", numberkind::dbl},
        // The float functions' last digit is the reference emulator's (GW-BASIC: 1.414214).
        {"SQR(2)", [] { return applyfloatfunction(floatfunction::sqr, i(2)); }, "1.414213",
         numberkind::single},
    };
    for (const auto& row : rows) {
        const gwnumber result = row.compute();
        EXPECT_EQ(numbertext(result), row.text) << row.what;
        EXPECT_EQ(result.kind(), row.kind) << row.what;
    }
}

TEST(gwnumbers, errorscarryGWnumbersandsofterrorstheirresult) {
    const struct {
        const char* what;
        std::function<void()> compute;
        int number;
        bool soft;
        const char* result; // PRINT text of the soft result
    } rows[] = {
        {"1/0", [] { divide(i(1), i(0)); }, 11, true, " 1.701412E+38 "},
        {"-1#/0", [] { divide(n("-1#"), i(0)); }, 11, true, "-1.701411834604692D+38 "},
        {"5\\0", [] { intdivide(i(-5), i(0)); }, 11, true, "-1.701412E+38 "},
        {"1E38*10", [] { multiply(n("1E38"), i(10)); }, 6, true, " 1.701412E+38 "},
        {"VAL 1E400", [] { val("1E400"); }, 6, true, " 1.701412E+38 "},
        {"EXP(89)", [] { applyfloatfunction(floatfunction::exp, i(89)); }, 6, true,
         " 1.701412E+38 "},
        {"0^-1", [] { power(i(0), negate(i(1))); }, 11, true, " 1.701412E+38 "},
        {"-32768\\-1", [] { intdivide(i(-32768), i(-1)); }, 6, false, ""},
        {"CINT 40000", [] { tointeger(n("40000")); }, 6, false, ""},
        {"40000 AND 1", [] { logicaland(n("40000"), i(1)); }, 6, false, ""},
        {"SQR(-1)", [] { applyfloatfunction(floatfunction::sqr, i(-1)); }, 5, false, ""},
        {"LOG(0)", [] { applyfloatfunction(floatfunction::log, i(0)); }, 5, false, ""},
        {"(-8)^(1/3)", [] { power(i(-8), divide(i(1), i(3))); }, 5, false, ""},
        {"&H10000", [] { val("&H10000"); }, 6, false, ""},
    };
    for (const auto& row : rows) {
        try {
            row.compute();
            ADD_FAILURE() << row.what << " raised nothing";
        } catch (const gwerror& error) {
            EXPECT_EQ(error.number(), row.number) << row.what;
            EXPECT_EQ(error.soft(), row.soft) << row.what;
            if (row.soft) {
                EXPECT_EQ(printtext(error.result()), row.result) << row.what;
            }
        }
    }
}

TEST(gwnumbers, comparisonandmemorybytes) {
    EXPECT_EQ(compare(i(1), n("1#")), 0);
    EXPECT_EQ(compare(n(".1"), n(".1#")), 1); // the single .1 is a little more than the double
    EXPECT_EQ(compare(i(-3), n("-2.5")), -1);
    EXPECT_EQ(compare(n("0"), negate(n("0"))), 0);
    for (const char* text : {"1", "-2.5", "1.5#", "1E-30", "-32768", "1.701411834604692D+38"}) {
        const gwnumber x = n(text);
        EXPECT_EQ(compare(gwnumber::frombytes(x.kind(), x.bytes()), x), 0) << text;
    }
    EXPECT_EQ(n("1").bytes(), std::string("\x01\x00", 2));
    EXPECT_EQ(n("1!").bytes(), std::string("\x00\x00\x00\x81", 4));
    EXPECT_EQ(n("-0.5!").bytes(), std::string("\x00\x00\x80\x80", 4));
}

TEST(gwnumberformat, numbersaswritten) {
    const struct {
        const char* value;
        const char* print;
    } rows[] = {
        {"0", " 0 "},
        {"-1", "-1 "},
        {".5", " .5 "},
        {"-.25", "-.25 "},
        {"1E7", " 1E+07 "},
        {"-1E7", "-1E+07 "},
        {"9999999", " 9999999 "},
        {"1234567.5!", " 1234568 "},
        {"1E-7", " .0000001 "},
        {".01", " .01 "},
        {"1.5E-8", " 1.5E-08 "},
        {"123456789", " 123456789 "},
        {"1D16", " 1D+16 "},
        {"1.5#", " 1.5 "},
        {"1D-20", " 1D-20 "},
        {"3.141592653589793#", " 3.141592653589793 "},
        {"1.701411E+38", " 1.701411E+38 "},
    };
    for (const auto& row : rows)
        EXPECT_EQ(printtext(n(row.value)), row.print) << row.value;
    EXPECT_EQ(strtext(i(5)), " 5");
    EXPECT_EQ(strtext(i(-5)), "-5");
    EXPECT_EQ(numbertext(n("1!"), true), "1!");
    EXPECT_EQ(numbertext(n("1.5#"), true), "1.5#");
    EXPECT_EQ(numbertext(n("1.5"), true), "1.5");
    EXPECT_EQ(hextext(i(255)), "FF");
    EXPECT_EQ(hextext(i(-1)), "FFFF");
    EXPECT_EQ(hextext(n("65535")), "FFFF");
    EXPECT_EQ(octtext(i(8)), "10");
    EXPECT_EQ(octtext(i(0)), "0");
    EXPECT_EQ(hextext(n("10.5")), "B");
}

TEST(gwval, textsreadasGWreadsthem) {
    const struct {
        const char* text;
        const char* print;
        numberkind kind;
    } rows[] = {
        {"12 ", " 12 ", numberkind::integer},
        {"12ABC", " 12 ", numberkind::single},
        {"1D2", " 100 ", numberkind::dbl},
        {" - 5", "-5 ", numberkind::single},
        {"1 2 3", " 123 ", numberkind::single},
        {"&H10", " 16 ", numberkind::integer},
        {"&HFFFF", "-1 ", numberkind::integer},
        {"&O17", " 15 ", numberkind::integer},
        {"&17", " 15 ", numberkind::integer},
        {"&H1G", " 1 ", numberkind::integer},
        {"", " 0 ", numberkind::integer},
        {"ABC", " 0 ", numberkind::single},
        {"40000", " 40000 ", numberkind::single},
        {"12345678", " 12345678 ", numberkind::dbl},
        {"1.0000000", " 1 ", numberkind::single},
        {"1!2", " 1 ", numberkind::single},
        {"\t7", " 7 ", numberkind::integer},
        {"1E", " 1 ", numberkind::single},
        {"1"
         "\x1c"
         "2",
         " 0 ", numberkind::single},
    };
    for (const auto& row : rows) {
        const gwnumber x = val(row.text);
        EXPECT_EQ(printtext(x), row.print) << row.text;
        EXPECT_EQ(x.kind(), row.kind) << row.text;
    }
    EXPECT_EQ(errorof([] { readnumbertext("12x", true); }), gwerrornumber::syntaxerror);
    EXPECT_EQ(printtext(readnumbertext(" 12 ", true)), " 12 ");
    EXPECT_EQ(printtext(readnumbertext("5#", true)), " 5 ");
}

TEST(gwval, literalsofprogramtext) {
    const struct {
        const char* text;
        std::size_t length;
        const char* print;
        numberkind kind;
    } rows[] = {
        {"10", 2, " 10 ", numberkind::integer},
        {"1.5:", 3, " 1.5 ", numberkind::single},
        {"12345678 ", 8, " 12345678 ", numberkind::dbl},
        {"1ELSE", 1, " 1 ", numberkind::integer},
        {"1EQV", 1, " 1 ", numberkind::integer},
        {"1E+3)", 4, " 1000 ", numberkind::single},
        {"2D-2", 4, " .02 ", numberkind::dbl},
        {"1 2 THEN", 3, " 12 ", numberkind::single},
        {"5%+1", 2, " 5 ", numberkind::integer},
        {"5!", 2, " 5 ", numberkind::single},
        {"5#", 2, " 5 ", numberkind::dbl},
        {"&H1F+", 4, " 31 ", numberkind::integer},
        {"&O17 ", 4, " 15 ", numberkind::integer},
        {"&7 7 X", 4, " 63 ", numberkind::integer},
        {".5", 2, " .5 ", numberkind::single},
        {"40000", 5, " 40000 ", numberkind::single},
    };
    for (const auto& row : rows) {
        const numberliteral read = readnumberliteral(row.text, 0);
        EXPECT_EQ(read.length, row.length) << row.text;
        EXPECT_EQ(printtext(read.value), row.print) << row.text;
        EXPECT_EQ(read.value.kind(), row.kind) << row.text;
    }
    EXPECT_EQ(errorof([] { readnumberliteral("&H10000", 0); }), gwerrornumber::overflow);
}

TEST(gwprintusing, fieldsandformatreuse) {
    const struct {
        const char* format;
        std::vector<usingvalue> values;
        const char* out;
    } rows[] = {
        {"##.##", {n("3.14159")}, " 3.14"},
        {"###", {n("123456")}, "%123456"},
        {"**$##.##", {n("-12.3")}, "*-$12.30"},
        {"#,###.#", {n("1234.56")}, "1,234.6"},
        {"[##]", {i(1), i(22), i(333)}, "[ 1][22][%333]"},
        {"A ## B", {i(1), i(2)}, "A  1 BA  2 B"},
        {"x _! !", {std::string("yes")}, "x ! y"},
        {"\\  \\|&", {std::string("abcdef"), std::string("gh")}, "abcd|gh"},
        {"##.##^^^^", {n("12345")}, " 1.23E+04"},
        {"#.#-", {n("-2")}, "2.0-"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(printusing(row.format, row.values), row.out) << row.format;
    EXPECT_EQ(errorof([] { usingformatter("no fields"); }), gwerrornumber::illegalfunctioncall);
    EXPECT_EQ(errorof([] { usingformatter(""); }), gwerrornumber::illegalfunctioncall);
    EXPECT_EQ(usingliteral("a_!b"), "a!b");
    EXPECT_EQ(errorof([] { printusing("##", {std::string("x")}); }), gwerrornumber::typemismatch);
    EXPECT_EQ(errorof([] { printusing("&", {i(1)}); }), gwerrornumber::typemismatch);
    // value by value: the literal after the last field is written at the end
    usingformatter f("<##>");
    EXPECT_EQ(f.next(i(1)), "< 1");
    EXPECT_EQ(f.finish(), ">");
}

TEST(gwrandomiser, GWsequencesandrules) {
    randomiser r;
    r.randomize(i(1));
    std::string three = printtext(r.rnd());
    three += printtext(r.rnd());
    three += printtext(r.rnd());
    EXPECT_EQ(three, " .4098261  .2512159  .6139483 ");
    const gwnumber last = r.rnd();
    EXPECT_EQ(compare(r.rnd(i(0)), last), 0); // RND(0) repeats
    randomiser a, b;
    a.rnd(negate(i(3)));
    const gwnumber first = b.rnd(negate(i(3)));
    EXPECT_EQ(compare(first, a.rnd(i(0))), 0); // RND(-x) restarts from x: the same sequence
    EXPECT_EQ(compare(a.rnd(), b.rnd()), 0);
    randomiser c;
    c.rnd(negate(i(1)));
    EXPECT_FALSE(c.rnd(i(0)).iszero()); // RND(0) after RND(-1) is that value, not 0
    randomiser d;
    d.rnd();
    d.clear();
    EXPECT_EQ(d.state(), randomiser().state());
}

TEST(gwinputfields, answerssplitasGWsplitsthem) {
    using W = fieldwant;
    const struct {
        const char* answer;
        std::vector<fieldwant> wants;
        bool redo;
        const char* values; // "|" between values, numbers as PRINT writes them
    } rows[] = {
        {"1,2", {W::number, W::text}, false, " 1 |2"},
        {"  12 34 , \" hi \" ", {W::number, W::text}, false, " 1234 | hi "},
        {"abc,x", {W::number, W::text}, true, ""},
        {"1", {W::number, W::text}, true, ""},
        {"1,2,3", {W::number, W::text}, true, ""},
        {"\"5\",x", {W::number, W::text}, true, ""},
        {"&H10,y", {W::number, W::text}, false, " 16 |y"},
        {"1,\"ab\"c", {W::number, W::text}, true, ""},
        {" 5 ,  x y  ", {W::number, W::text}, false, " 5 |x y"},
        {",", {W::number, W::text}, false, " 0 |"},
        {"1 2,\"a,b\"  ", {W::number, W::text}, false, " 12 |a,b"},
        {"", {W::number}, false, " 0 "},
        {"-1.5E3", {W::number}, false, "-1500 "},
        {"1.2.3", {W::number}, false, " 1.23 "}, // a second point is passed over
    };
    for (const auto& row : rows) {
        const auto answer = readinputanswer(row.answer, row.wants);
        EXPECT_EQ(!answer, row.redo) << row.answer;
        if (!answer)
            continue;
        std::string values;
        for (const auto& value : answer->values) {
            if (!values.empty())
                values += "|";
            if (const auto* number = std::get_if<gwnumber>(&value))
                values += printtext(*number);
            else
                values += std::get<std::string>(value);
        }
        EXPECT_EQ(values, row.values) << row.answer;
    }
    const auto big = readinputanswer("1E400", {W::number});
    ASSERT_TRUE(big);
    EXPECT_TRUE(big->overflowed);
}

TEST(gwinputfields, dataandfileitems) {
    const dataitem quoted = readdataitem(" \"a, b\" , 7", 0, fieldwant::text);
    EXPECT_EQ(quoted.text, "a, b");
    EXPECT_TRUE(quoted.quoted);
    EXPECT_FALSE(quoted.last);
    const dataitem number = readdataitem(" \"a, b\" , 7", quoted.next, fieldwant::number);
    EXPECT_EQ(number.text, "7");
    EXPECT_TRUE(number.last);
    const dataitem first = readdataitem("1 2,3", 0, fieldwant::number, true);
    EXPECT_EQ(first.text, "1");
    EXPECT_EQ(readdataitem("1 2,3", first.next, fieldwant::number, true).text, "2");
    EXPECT_EQ(printtext(dataitemnumber("&H10", true)), " 16 ");
    EXPECT_EQ(errorof([] { dataitemnumber("1x", true); }), gwerrornumber::syntaxerror);
    EXPECT_EQ(printtext(dataitemnumber("1x", false)), " 1 ");
}
