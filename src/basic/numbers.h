#pragma once
// GW-BASIC's numbers and their arithmetic, as pure functions.
//
// Three kinds: a 16-bit integer, a single (24-bit mantissa) and a double (56-bit mantissa), the
// two floats kept in GW-BASIC's own binary format: exponent of two from -128 to +126, no
// infinities, no denormals, no negative zero. Arithmetic rounds as GW-BASIC does, so sums,
// products and quotients carry GW-BASIC's last bits, and the number printed is GW-BASIC's.
//
// Errors are thrown as `gwerror` with GW-BASIC's error number. Overflow and division by zero in
// float arithmetic are "soft": GW-BASIC writes the message and goes on with the largest number of
// the result's sign, unless an error handler is active; such an error carries that result.
#include <array>
#include <cstdint>
#include <exception>
#include <string>

namespace zov::basic {

// GW-BASIC's error numbers that values raise.
namespace gwerrornumber {
constexpr int syntaxerror = 2;
constexpr int illegalfunctioncall = 5;
constexpr int overflow = 6;
constexpr int divisionbyzero = 11;
constexpr int typemismatch = 13;
} // namespace gwerrornumber

enum class numberkind : std::uint8_t {
    integer, // 16 bits, -32768 to 32767; suffix %
    single,  // 24-bit mantissa, 7 digits shown; suffix !
    dbl,     // 56-bit mantissa, 16 digits shown; suffix #
};

// One GW-BASIC number. Cheap to copy. The default is the integer 0.
class gwnumber {
  public:
    gwnumber() = default;

    // An integer; outside -32768..32767 throws gwerror 6 (not soft).
    static gwnumber integer(long value);
    // A single or double from an IEEE double, its mantissa cut to the float's width (toward
    // zero), as GW-BASIC's float functions deliver their results. Throws a soft gwerror 6 above
    // GW-BASIC's largest float (about 1.701412E+38) or for an infinity, gwerror 5 for a NaN; a
    // value too small becomes 0.
    static gwnumber single(double value);
    static gwnumber dbl(double value);
    // From a whole number: exact for an integer (gwerror 6 outside its range) and a double up to
    // 2^56; a wider value is cut (not rounded) to the float's mantissa.
    static gwnumber fromwhole(numberkind kind, long long value);
    // The value -1 (true) or 0 (false), an integer.
    static gwnumber truth(bool value) { return integer(value ? -1 : 0); }

    numberkind kind() const { return kind_; }
    bool isinteger() const { return kind_ == numberkind::integer; }
    bool isfloat() const { return kind_ != numberkind::integer; }
    bool iszero() const;
    bool isnegative() const;
    int sign() const; // -1, 0, 1

    // The integer's value (integer kind only).
    std::int16_t intvalue() const { return int_; }
    // The value as an IEEE double: exact for integers and singles; a double loses its last
    // three bits (rounded to nearest).
    double value() const;

    // GW-BASIC's memory bytes (MKI$ / MKS$ / MKD$): 2, 4 or 8 of them, least significant first,
    // the exponent last for floats.
    std::string bytes() const;
    // The inverse of bytes(); `raw` must hold 2, 4 or 8 bytes for the kind.
    static gwnumber frombytes(numberkind kind, const std::string& raw);

    // The float's parts, for the formatter and the generator: `exponent` is biased by 128 (0
    // means zero); `mantissa` holds the mantissa with its leading 1 at bit 63 followed by the
    // 23 or 55 stored bits, the rest zero.
    int exponent() const { return exponent_; }
    std::uint64_t mantissa() const { return mantissa_; }
    // A float made of its parts (mantissa with bit 63 set, or exponent 0 for zero).
    static gwnumber fromparts(numberkind kind, bool negative, int exponent, std::uint64_t mantissa);

  private:
    numberkind kind_ = numberkind::integer;
    bool negative_ = false;
    std::int16_t int_ = 0;
    int exponent_ = 0;
    std::uint64_t mantissa_ = 0;
};

// An error as GW-BASIC numbers it. A soft error (overflow, division by zero in float arithmetic)
// also carries the value GW-BASIC goes on with when no error handler is active.
class gwerror : public std::exception {
  public:
    explicit gwerror(int number) : number_(number) {}
    gwerror(int number, const gwnumber& result) : number_(number), soft_(true), result_(result) {}
    int number() const { return number_; }
    bool soft() const { return soft_; }
    const gwnumber& result() const { return result_; }
    const char* what() const noexcept override;

  private:
    int number_;
    bool soft_ = false;
    gwnumber result_;
};

// Conversions. CINT rounds halves away from zero (2.5 -> 3, -2.5 -> -3) and throws gwerror 6
// outside -32768..32767; GW-BASIC uses the same rounding for subscripts and whole-number
// arguments. CSNG rounds a double to nearest (halves to even). CDBL is exact.
gwnumber tointeger(const gwnumber& x); // CINT
gwnumber tosingle(const gwnumber& x);  // CSNG
gwnumber todouble(const gwnumber& x);  // CDBL
gwnumber tokind(numberkind kind, const gwnumber& x);
std::int16_t cint(const gwnumber& x); // CINT as a C++ value
// A whole number for an unsigned 16-bit argument (addresses, HEX$, OCT$): rounded as CINT,
// accepted from -32768 to 65535, negative values taken modulo 65536; else gwerror 6.
std::uint16_t cintunsigned(const gwnumber& x);

// The kind of the result of + - * / of these kinds: +, - and * of two integers give a single
// (GW-BASIC widens rather than overflow), the wider of two floats otherwise; / never gives an
// integer.
numberkind resultkind(numberkind left, numberkind right);

// Arithmetic. Soft gwerror 6 on float overflow; soft gwerror 11 on division by zero (result:
// the largest float with the dividend's sign).
gwnumber add(const gwnumber& left, const gwnumber& right);
gwnumber subtract(const gwnumber& left, const gwnumber& right);
gwnumber multiply(const gwnumber& left, const gwnumber& right);
gwnumber divide(const gwnumber& left, const gwnumber& right);
// `\` and MOD: both operands rounded as CINT first (gwerror 6 outside the integer range), the
// quotient truncated toward zero, the remainder with the dividend's sign. Division by zero is a
// soft gwerror 11.
gwnumber intdivide(const gwnumber& left, const gwnumber& right);
gwnumber modulo(const gwnumber& left, const gwnumber& right);
// `^`: always a single (GW-BASIC works powers in single precision); an integer exponent
// multiplies by squaring, anything else goes through the float power. 0^negative is a soft division
// by zero; a negative base to a fractional power is gwerror 5.
gwnumber power(const gwnumber& left, const gwnumber& right);
// Unary minus and ABS: an integer operand becomes a single (so -(-32768) fits).
gwnumber negate(const gwnumber& x);
gwnumber absolute(const gwnumber& x);
gwnumber sgn(const gwnumber& x);           // an integer -1, 0, 1
gwnumber floorwhole(const gwnumber& x);    // INT: toward minus infinity, kind kept
gwnumber truncatewhole(const gwnumber& x); // FIX: toward zero, kind kept

// A float function (SQR, EXP, LOG, SIN, COS, TAN, ATN) computed in IEEE double on the value
// rounded to single, the result rounded to single as GW-BASIC works these in single precision.
// A domain error (SQR(-1), LOG(0)) is gwerror 5; a result too large is a soft gwerror 6.
enum class floatfunction : std::uint8_t { sqr, exp, log, sin, cos, tan, atn };
gwnumber applyfloatfunction(floatfunction function, const gwnumber& x);

// Comparison of two numbers of any kinds: -1, 0 or 1.
int compare(const gwnumber& left, const gwnumber& right);

// Logical operators on 16-bit integers: each operand rounded as CINT (gwerror 6 outside
// -32768..32767), the result an integer.
gwnumber logicalnot(const gwnumber& x);
gwnumber logicaland(const gwnumber& left, const gwnumber& right);
gwnumber logicalor(const gwnumber& left, const gwnumber& right);
gwnumber logicalxor(const gwnumber& left, const gwnumber& right);
gwnumber logicaleqv(const gwnumber& left, const gwnumber& right);
gwnumber logicalimp(const gwnumber& left, const gwnumber& right);

} // namespace zov::basic
