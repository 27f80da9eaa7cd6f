#include "basic/numbers.h"

#include "basic/floatcore.h"

#include <cmath>
#include <limits>

namespace zov::basic {

using namespace floatcore;

// ----------------------------------------------------------------------------------------------
// gwnumber

gwnumber gwnumber::integer(long value) {
    if (value < -32768 || value > 32767)
        throw gwerror(gwerrornumber::overflow);
    gwnumber x;
    x.kind_ = numberkind::integer;
    x.int_ = static_cast<std::int16_t>(value);
    x.negative_ = value < 0;
    return x;
}

gwnumber gwnumber::fromparts(numberkind kind, bool negative, int exponent, std::uint64_t mantissa) {
    gwnumber x;
    x.kind_ = kind;
    if (exponent <= 0 || kind == numberkind::integer)
        return kind == numberkind::integer ? integer(0) : x;
    x.negative_ = negative;
    x.exponent_ = exponent;
    const std::uint64_t keep = kind == numberkind::single ? 0xFFFFFF0000000000ull : ~0xFFull;
    x.mantissa_ = (mantissa | (1ull << 63)) & keep;
    return x;
}

gwnumber gwnumber::single(double value) {
    return fromieee(numberkind::single, value);
}
gwnumber gwnumber::dbl(double value) {
    return fromieee(numberkind::dbl, value);
}

gwnumber gwnumber::fromwhole(numberkind kind, long long value) {
    if (kind == numberkind::integer)
        return integer(static_cast<long>(value));
    return fromint(kind, value);
}

bool gwnumber::iszero() const {
    return isinteger() ? int_ == 0 : exponent_ == 0;
}
bool gwnumber::isnegative() const {
    return isinteger() ? int_ < 0 : negative_;
}
int gwnumber::sign() const {
    return iszero() ? 0 : isnegative() ? -1 : 1;
}

double gwnumber::value() const {
    if (isinteger())
        return int_;
    if (exponent_ == 0)
        return 0.0;
    const double magnitude = std::ldexp(static_cast<double>(mantissa_), exponent_ - 128 - 64);
    return negative_ ? -magnitude : magnitude;
}

std::string gwnumber::bytes() const {
    std::string out;
    if (isinteger()) {
        const auto u = static_cast<std::uint16_t>(int_);
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
        return out;
    }
    const int mantissabytes = kind_ == numberkind::single ? 3 : 7;
    std::uint64_t stored = mantissa_ >> (64 - 8 * mantissabytes);
    const std::uint64_t top = 1ull << (8 * mantissabytes - 1);
    stored = (stored & ~top) | (negative_ ? top : 0);
    if (exponent_ == 0)
        stored = 0;
    for (int i = 0; i < mantissabytes; ++i)
        out += static_cast<char>((stored >> (8 * i)) & 0xFF);
    out += static_cast<char>(exponent_);
    return out;
}

gwnumber gwnumber::frombytes(numberkind kind, const std::string& raw) {
    auto byte = [&](std::size_t i) -> std::uint64_t {
        return i < raw.size() ? static_cast<unsigned char>(raw[i]) : 0u;
    };
    if (kind == numberkind::integer)
        return integer(static_cast<std::int16_t>(byte(0) | (byte(1) << 8)));
    const int mantissabytes = kind == numberkind::single ? 3 : 7;
    std::uint64_t stored = 0;
    for (int i = 0; i < mantissabytes; ++i)
        stored |= byte(i) << (8 * i);
    const int exponent = static_cast<int>(byte(mantissabytes));
    const std::uint64_t top = 1ull << (8 * mantissabytes - 1);
    return fromparts(kind, (stored & top) != 0, exponent, stored << (64 - 8 * mantissabytes));
}

const char* gwerror::what() const noexcept {
    switch (number_) {
    case gwerrornumber::syntaxerror:
        return "Syntax error";
    case gwerrornumber::illegalfunctioncall:
        return "Illegal function call";
    case gwerrornumber::overflow:
        return "Overflow";
    case gwerrornumber::divisionbyzero:
        return "Division by zero";
    case gwerrornumber::typemismatch:
        return "Type mismatch";
    default:
        return "BASIC error";
    }
}

// ----------------------------------------------------------------------------------------------
// conversions

gwnumber tosingle(const gwnumber& x) {
    if (x.kind() == numberkind::single)
        return x;
    if (x.isinteger())
        return fromint(numberkind::single, x.intvalue());
    // The double's top 32 bits, the lower 8 of them as the carry byte, rounded.
    const std::uint64_t top = x.mantissa() >> 32;
    return normalise(numberkind::single, {x.exponent(), top, x.isnegative()});
}

gwnumber todouble(const gwnumber& x) {
    if (x.kind() == numberkind::dbl)
        return x;
    if (x.isinteger())
        return fromint(numberkind::dbl, x.intvalue());
    return gwnumber::fromparts(numberkind::dbl, x.isnegative(), x.exponent(), x.mantissa());
}

gwnumber tokind(numberkind kind, const gwnumber& x) {
    switch (kind) {
    case numberkind::integer:
        return tointeger(x);
    case numberkind::single:
        return tosingle(x);
    case numberkind::dbl:
        return todouble(x);
    }
    return x;
}

std::int16_t cint(const gwnumber& x) {
    if (x.isinteger())
        return x.intvalue();
    const long long whole = roundedwhole(x);
    if (whole < -32768 || whole > 32767)
        throw gwerror(gwerrornumber::overflow);
    return static_cast<std::int16_t>(whole);
}

gwnumber tointeger(const gwnumber& x) {
    return gwnumber::integer(cint(x));
}

std::uint16_t cintunsigned(const gwnumber& x) {
    const long long whole = x.isinteger() ? x.intvalue() : roundedwhole(x);
    if (whole < -32768 || whole > 65535)
        throw gwerror(gwerrornumber::overflow);
    return static_cast<std::uint16_t>(whole & 0xFFFF);
}

// ----------------------------------------------------------------------------------------------
// arithmetic

numberkind resultkind(numberkind left, numberkind right) {
    if (left == numberkind::dbl || right == numberkind::dbl)
        return numberkind::dbl;
    return numberkind::single;
}

namespace {

// Both operands as floats of the wider kind (at least single).
numberkind floatpair(const gwnumber& left, const gwnumber& right, gwnumber& l, gwnumber& r) {
    const numberkind kind = resultkind(left.kind(), right.kind());
    l = tokind(kind, left);
    r = tokind(kind, right);
    return kind;
}

gwnumber largest(numberkind kind, bool negative) {
    return gwnumber::fromparts(kind, negative, 255, ~0ull);
}

// The value of an integer, or of a single that is a whole number below 2^24 in magnitude: the
// numbers whose sums, differences and products below 2^24 the float arithmetic gives exactly, so
// that they can be worked out as integers (loop counters, indexes, counts).
bool smallwhole(const gwnumber& x, long long& value) {
    if (x.isinteger()) {
        value = x.intvalue();
        return true;
    }
    if (x.kind() != numberkind::single)
        return false;
    if (x.exponent() == 0) {
        value = 0;
        return true;
    }
    const int shift = 192 - x.exponent(); // the value is the mantissa shifted right this far
    if (shift < 40 || shift > 63 || (x.mantissa() & ((std::uint64_t{1} << shift) - 1)) != 0)
        return false;
    value = static_cast<long long>(x.mantissa() >> shift);
    if (x.isnegative())
        value = -value;
    return true;
}

// A single from an exact whole result, when it is below 2^24 in magnitude.
bool exactsingle(long long value, gwnumber& out) {
    constexpr long long limit = 1LL << 24;
    if (value <= -limit || value >= limit)
        return false;
    out = fromint(numberkind::single, value);
    return true;
}

} // namespace

gwnumber add(const gwnumber& left, const gwnumber& right) {
    long long a, b;
    gwnumber exact;
    if (smallwhole(left, a) && smallwhole(right, b) && exactsingle(a + b, exact))
        return exact;
    gwnumber l, r;
    const numberkind kind = floatpair(left, right, l, r);
    return normalise(kind, adddenormal(kind, denormal(l), denormal(r)));
}

gwnumber subtract(const gwnumber& left, const gwnumber& right) {
    long long a, b;
    gwnumber exact;
    if (smallwhole(left, a) && smallwhole(right, b) && exactsingle(a - b, exact))
        return exact;
    gwnumber l, r;
    const numberkind kind = floatpair(left, right, l, r);
    denormalform rd = denormal(r);
    rd.negative = !rd.negative;
    return normalise(kind, adddenormal(kind, denormal(l), rd));
}

gwnumber multiply(const gwnumber& left, const gwnumber& right) {
    long long a, b;
    gwnumber exact;
    if (smallwhole(left, a) && smallwhole(right, b) && exactsingle(a * b, exact))
        return exact;
    gwnumber l, r;
    const numberkind kind = floatpair(left, right, l, r);
    return multiplyfloats(kind, l, r);
}

gwnumber divide(const gwnumber& left, const gwnumber& right) {
    gwnumber l, r;
    const numberkind kind = floatpair(left, right, l, r);
    return dividefloats(kind, l, r);
}

gwnumber intdivide(const gwnumber& left, const gwnumber& right) {
    const int dividend = cint(left);
    const int divisor = cint(right);
    if (divisor == 0)
        throw gwerror(gwerrornumber::divisionbyzero, largest(numberkind::single, dividend < 0));
    return gwnumber::integer(dividend / divisor);
}

gwnumber modulo(const gwnumber& left, const gwnumber& right) {
    const int dividend = cint(left);
    const int divisor = cint(right);
    if (divisor == 0)
        throw gwerror(gwerrornumber::divisionbyzero, largest(numberkind::single, dividend < 0));
    // C++'s remainder has the dividend's sign, as GW-BASIC's.
    return gwnumber::integer(dividend % divisor);
}

namespace {

gwnumber powerbysquaring(const gwnumber& base, int exponent) {
    if (exponent < 0) {
        const gwnumber positive = powerbysquaring(base, -exponent);
        return dividefloats(numberkind::single, fromint(numberkind::single, 1), positive);
    }
    if (exponent == 0)
        return fromint(numberkind::single, 1);
    if (exponent == 1)
        return base;
    const gwnumber half = powerbysquaring(base, exponent / 2);
    gwnumber result = multiplyfloats(numberkind::single, half, half);
    if (exponent % 2 != 0)
        result = multiplyfloats(numberkind::single, result, base);
    return result;
}

// A result of IEEE arithmetic as GW-BASIC's float, with GW-BASIC's errors.
// An overflow there always goes on with the largest positive single, whatever the sign.
gwnumber fromieeeresult(double result) {
    if (std::isnan(result))
        throw gwerror(gwerrornumber::illegalfunctioncall);
    try {
        return fromieee(numberkind::single, result);
    } catch (const gwerror& error) {
        if (!error.soft())
            throw;
        throw gwerror(gwerrornumber::overflow, largest(numberkind::single, false));
    }
}

} // namespace

gwnumber power(const gwnumber& left, const gwnumber& right) {
    const gwnumber base = tosingle(left);
    if (right.isinteger())
        return powerbysquaring(base, right.intvalue());
    const double b = base.value();
    const double e = tosingle(right).value();
    if (b == 0.0 && e < 0.0)
        throw gwerror(gwerrornumber::divisionbyzero, largest(numberkind::single, false));
    if (b < 0.0 && e != std::floor(e))
        throw gwerror(gwerrornumber::illegalfunctioncall);
    return fromieeeresult(std::pow(b, e));
}

gwnumber negate(const gwnumber& x) {
    const gwnumber f = x.isinteger() ? tosingle(x) : x;
    if (f.iszero())
        return f;
    return gwnumber::fromparts(f.kind(), !f.isnegative(), f.exponent(), f.mantissa());
}

gwnumber absolute(const gwnumber& x) {
    const gwnumber f = x.isinteger() ? tosingle(x) : x;
    return gwnumber::fromparts(f.kind(), false, f.exponent(), f.mantissa());
}

gwnumber sgn(const gwnumber& x) {
    return gwnumber::integer(x.sign());
}

gwnumber truncatewhole(const gwnumber& x) {
    if (x.isinteger() || x.exponent() - 128 >= (x.kind() == numberkind::single ? 24 : 56))
        return x;
    const long long whole = truncatedwhole(x);
    return fromint(x.kind(), whole);
}

gwnumber floorwhole(const gwnumber& x) {
    if (x.isinteger())
        return x;
    const gwnumber cut = truncatewhole(x);
    if (x.isnegative() && compare(cut, x) != 0)
        return subtract(cut, fromint(x.kind(), 1));
    return cut;
}

gwnumber applyfloatfunction(floatfunction function, const gwnumber& x) {
    const double v = tosingle(x).value();
    double result = 0.0;
    constexpr double trigmax = 5e16;
    switch (function) {
    case floatfunction::sqr:
        if (v < 0.0)
            throw gwerror(gwerrornumber::illegalfunctioncall);
        result = std::sqrt(v);
        break;
    case floatfunction::exp:
        result = std::exp(v);
        break;
    case floatfunction::log:
        if (v <= 0.0)
            throw gwerror(gwerrornumber::illegalfunctioncall);
        result = std::log(v);
        break;
    case floatfunction::sin:
        result = std::fabs(v) < trigmax ? std::sin(v) : 0.0;
        break;
    case floatfunction::cos:
        result = std::fabs(v) < trigmax ? std::cos(v) : 1.0;
        break;
    case floatfunction::tan:
        result = std::fabs(v) < trigmax ? std::tan(v) : 0.0;
        break;
    case floatfunction::atn:
        result = std::atan(v);
        break;
    }
    return fromieeeresult(result);
}

int compare(const gwnumber& left, const gwnumber& right) {
    if (left.isinteger() && right.isinteger())
        return left.intvalue() < right.intvalue() ? -1 : left.intvalue() > right.intvalue();
    const gwnumber l = todouble(left);
    const gwnumber r = todouble(right);
    if (l.sign() != r.sign())
        return l.sign() < r.sign() ? -1 : 1;
    if (l.iszero())
        return 0;
    int magnitude = 0;
    if (l.exponent() != r.exponent())
        magnitude = l.exponent() < r.exponent() ? -1 : 1;
    else if (l.mantissa() != r.mantissa())
        magnitude = l.mantissa() < r.mantissa() ? -1 : 1;
    return l.isnegative() ? -magnitude : magnitude;
}

namespace {

gwnumber fromunsigned(unsigned bits) {
    return gwnumber::integer(static_cast<std::int16_t>(static_cast<std::uint16_t>(bits)));
}

unsigned bitsof(const gwnumber& x) {
    return static_cast<std::uint16_t>(cint(x));
}

} // namespace

gwnumber logicalnot(const gwnumber& x) {
    return fromunsigned(~bitsof(x));
}
gwnumber logicaland(const gwnumber& l, const gwnumber& r) {
    return fromunsigned(bitsof(l) & bitsof(r));
}
gwnumber logicalor(const gwnumber& l, const gwnumber& r) {
    return fromunsigned(bitsof(l) | bitsof(r));
}
gwnumber logicalxor(const gwnumber& l, const gwnumber& r) {
    return fromunsigned(bitsof(l) ^ bitsof(r));
}
gwnumber logicaleqv(const gwnumber& l, const gwnumber& r) {
    return fromunsigned(~(bitsof(l) ^ bitsof(r)));
}
gwnumber logicalimp(const gwnumber& l, const gwnumber& r) {
    return fromunsigned(~bitsof(l) | bitsof(r));
}

} // namespace zov::basic
