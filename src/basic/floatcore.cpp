#include "basic/floatcore.h"

#include <cmath>
#include <cstdint>

namespace zov::basic::floatcore {

namespace {

struct layout {
    int bits;         // of the denormal mantissa
    int bias;         // 128 + mantissa bits
    wide top;         // the leading bit
    wide overflow;    // 2^bits
    wide carrymask;   // everything but the carry byte
    int mantissabits; // 24 or 56
};

layout layoutof(numberkind kind) {
    if (kind == numberkind::single)
        return {32, 152, wide(1) << 31, wide(1) << 32, wide(0xFFFFFF00u), 24};
    return {64, 184, wide(1) << 63, wide(1) << 64, (wide(1) << 64) - 256, 56};
}

// Shifts a non-zero magnitude until it has exactly `bits` binary digits, counting the shifts into
// the exponent; digits shifted out on the right are dropped.
// The number of binary digits of a non-zero magnitude.
int bitlength(wide magnitude) {
    const auto high = static_cast<std::uint64_t>(magnitude >> 64);
    const auto low = static_cast<std::uint64_t>(magnitude);
    return high ? 128 - __builtin_clzll(high) : 64 - __builtin_clzll(low);
}

void scaletobits(wide& magnitude, int& exponent, int bits) {
    const int shift = bitlength(magnitude) - bits;
    if (shift > 0)
        magnitude >>= shift;
    else
        magnitude <<= -shift;
    exponent += shift;
}

// Shifts that may exceed the width give 0 rather than undefined results.
wide shiftright(wide v, int n) {
    return n >= 128 ? 0 : v >> n;
}

denormalform fromwhole(numberkind kind, wide magnitude, bool negative) {
    const layout l = layoutof(kind);
    if (magnitude == 0)
        return {0, l.top, false};
    int exponent = l.bias;
    scaletobits(magnitude, exponent, l.mantissabits);
    return {exponent, magnitude << 8, negative};
}

gwnumber pack(numberkind kind, const denormalform& d) {
    const layout l = layoutof(kind);
    if (d.exponent > 255)
        throw gwerror(gwerrornumber::overflow,
                      gwnumber::fromparts(kind, d.negative, 255, ~std::uint64_t{0}));
    if (d.exponent <= 0)
        return gwnumber::fromparts(kind, false, 0, 0);
    const auto m = static_cast<std::uint64_t>(d.mantissa << (64 - l.bits));
    return gwnumber::fromparts(kind, d.negative, d.exponent, m);
}

bool magnitudegreater(const denormalform& a, const denormalform& b) {
    if (a.exponent != b.exponent)
        return a.exponent > b.exponent;
    return a.mantissa > b.mantissa;
}

denormalform applycarry(numberkind kind, denormalform d) {
    const layout l = layoutof(kind);
    if ((d.mantissa & 0xFF) > 0x7F)
        d.mantissa += 0x100;
    if (d.mantissa >= l.overflow) {
        ++d.exponent;
        d.mantissa >>= 1;
    }
    d.mantissa &= ~wide(0xFF);
    return d;
}

denormalform dividedenormal(numberkind kind, denormalform left, denormalform right) {
    const layout l = layoutof(kind);
    denormalform out;
    out.negative = left.negative != right.negative;
    out.exponent = left.exponent - (right.exponent - l.bias - 8) + 1;
    // Long division, one quotient bit per bit of the divisor, comparing strictly as GW-BASIC.
    wide rest = left.mantissa;
    wide divisor = right.mantissa;
    wide quotient = 0;
    while (divisor > 0) {
        quotient <<= 1;
        --out.exponent;
        if (rest > divisor) {
            rest -= divisor;
            quotient += 1;
        }
        divisor >>= 1;
    }
    out.mantissa = quotient;
    return out;
}

denormalform ten(numberkind kind) {
    return fromwhole(kind, 10, false);
}

denormalform dividebyten(numberkind kind, denormalform d) {
    const layout l = layoutof(kind);
    d = dividedenormal(kind, d, ten(kind));
    while (d.mantissa < l.top) {
        --d.exponent;
        d.mantissa <<= 1;
    }
    return d;
}

denormalform multiplybyten(numberkind kind, const denormalform& d) {
    // 10x = 2x + 8x
    return adddenormal(kind, {d.exponent + 1, d.mantissa, d.negative},
                       {d.exponent + 3, d.mantissa, d.negative});
}

// The largest float below 10^power.
denormalform justunderpower(numberkind kind, int power) {
    wide p = 1;
    for (int i = 0; i < power; ++i)
        p *= 10;
    denormalform d = fromwhole(kind, p, false);
    d.mantissa -= 0x100;
    const layout l = layoutof(kind);
    while (d.mantissa < l.top - 1) { // as in normalising
        --d.exponent;
        d.mantissa <<= 1;
    }
    return d;
}

// The magnitude times 256 (eight bits below the point), from the denormal form.
wide scaled(const gwnumber& x, int& shift) {
    const layout l = layoutof(x.kind());
    const denormalform d = denormal(x);
    shift = d.exponent - l.bias;
    if (shift > 0)
        return shift >= 62 ? (wide(1) << 100) : d.mantissa << shift;
    return shiftright(d.mantissa, -shift);
}

} // namespace

int digitsof(numberkind kind) {
    return kind == numberkind::dbl ? 16 : 7;
}

denormalform denormal(const gwnumber& x) {
    const layout l = layoutof(x.kind());
    denormalform d;
    d.exponent = x.exponent();
    d.negative = x.isnegative();
    d.mantissa = wide(x.mantissa() >> (64 - l.bits)) | l.top;
    return d;
}

gwnumber normalise(numberkind kind, denormalform d) {
    const layout l = layoutof(kind);
    if (d.mantissa == 0 || d.exponent <= 0)
        return gwnumber::fromparts(kind, false, 0, 0);
    // Shifted up to the leading bit; a mantissa of all ones just below it stays as it is.
    if (d.mantissa < l.top - 1) {
        const int shift = l.bits - bitlength(d.mantissa);
        d.exponent -= shift;
        d.mantissa <<= shift;
    }
    // Round the carry byte to nearest, halves to even.
    const unsigned low = static_cast<unsigned>(d.mantissa & 0xFF);
    const bool up = low > 0x80 || (low == 0x80 && (d.mantissa & 0x100) != 0);
    d.mantissa = (d.mantissa & l.carrymask) + (up ? 0x100 : 0);
    if (d.mantissa >= l.overflow) {
        ++d.exponent;
        d.mantissa >>= 1;
    }
    return pack(kind, d);
}

denormalform adddenormal(numberkind kind, denormalform left, denormalform right) {
    const layout l = layoutof(kind);
    if (right.exponent == 0)
        return left;
    if (left.exponent == 0)
        return right;
    // Make `right` the larger magnitude.
    if (left.exponent > right.exponent ||
        (left.exponent == right.exponent && left.mantissa > right.mantissa))
        std::swap(left, right);
    const int shift = right.exponent - left.exponent;
    // GW-BASIC's rounding depends on whether the bits shifted out were all zero.
    const wide lost = shift >= 128 ? left.mantissa : left.mantissa & ((wide(1) << shift) - 1);
    const bool nolost = lost == 0;
    const bool subtracting = left.negative != right.negative;
    const wide smaller = shiftright(left.mantissa, shift);
    if (subtracting && (smaller < 0x80 || (smaller == 0x80 && nolost)))
        return right;
    denormalform out{right.exponent, 0, right.negative};
    if (!subtracting) {
        out.mantissa = smaller + right.mantissa;
        out.negative = left.negative;
        if (out.mantissa >= l.overflow) {
            ++out.exponent;
            out.mantissa >>= 1;
        }
        if (!nolost)
            out.mantissa |= 1;
    } else {
        out.mantissa = right.mantissa - smaller;
        if ((out.mantissa & 0x1C0) == 0x80 && (out.mantissa & 0x1DF) != 0x80)
            out.mantissa &= ~wide(0x80);
    }
    return out;
}

gwnumber multiplyfloats(numberkind kind, const gwnumber& left, const gwnumber& right) {
    const layout l = layoutof(kind);
    if (left.iszero() || right.iszero())
        return gwnumber::fromparts(kind, false, 0, 0);
    const denormalform a = denormal(left);
    const denormalform b = denormal(right);
    denormalform out;
    out.exponent = a.exponent + b.exponent - l.bias - 8;
    out.negative = a.negative != b.negative;
    // The product needs up to 2 * bits; for a double that is all 128 bits.
    wide product = a.mantissa * b.mantissa;
    if (out.exponent < -31)
        return gwnumber::fromparts(kind, false, 0, 0);
    const wide lower = l.top >> 4;
    const wide upper = l.overflow >> 4;
    while (product <= lower) {
        --out.exponent;
        product <<= 1;
    }
    while (product > upper) {
        ++out.exponent;
        product >>= 1;
    }
    if ((product & 0xF) == 0x9)
        product &= ~wide(1);
    out.mantissa = product;
    return normalise(kind, out);
}

gwnumber dividefloats(numberkind kind, const gwnumber& left, const gwnumber& right) {
    if (right.iszero())
        throw gwerror(gwerrornumber::divisionbyzero,
                      gwnumber::fromparts(kind, left.isnegative(), 255, ~std::uint64_t{0}));
    if (left.iszero())
        return gwnumber::fromparts(kind, false, 0, 0);
    return normalise(kind, dividedenormal(kind, denormal(left), denormal(right)));
}

gwnumber fromwide(numberkind kind, wide magnitude, bool negative) {
    if (magnitude == 0)
        return gwnumber::fromparts(kind, false, 0, 0);
    return pack(kind, fromwhole(kind, magnitude, negative));
}

gwnumber fromint(numberkind kind, long long value) {
    const bool negative = value < 0;
    const wide magnitude = negative ? wide(-(value + 1)) + 1 : wide(value);
    return fromwide(kind, magnitude, negative);
}

gwnumber fromieee(numberkind kind, double value) {
    if (std::isnan(value))
        throw gwerror(gwerrornumber::illegalfunctioncall);
    if (value == 0.0)
        return gwnumber::fromparts(kind, false, 0, 0);
    const bool negative = value < 0;
    if (std::isinf(value))
        throw gwerror(gwerrornumber::overflow,
                      gwnumber::fromparts(kind, negative, 255, ~std::uint64_t{0}));
    const layout l = layoutof(kind);
    const double magnitude = std::fabs(value);
    // The scale comes from a truncated logarithm, so for a magnitude below 1 the mantissa is
    // cut one bit short and shifted up: the reference results carry that lost bit.
    const int shift = l.mantissabits - 1;
    const auto scale = static_cast<long>(std::trunc(std::log(magnitude) / std::log(2.0) - shift));
    wide mantissa = static_cast<wide>(std::floor(std::ldexp(magnitude, static_cast<int>(-scale))));
    int exponent = static_cast<int>(scale) + l.bias;
    if (mantissa == 0)
        return gwnumber::fromparts(kind, false, 0, 0);
    scaletobits(mantissa, exponent, l.mantissabits);
    if (exponent <= 0)
        return gwnumber::fromparts(kind, false, 0, 0);
    return pack(kind, {exponent, mantissa << 8, negative});
}

long long roundedwhole(const gwnumber& x) {
    int shift = 0;
    wide m = scaled(x, shift);
    if (shift >= 62)
        return x.isnegative() ? -(1ll << 62) : (1ll << 62);
    if (m & 0x80)
        m += 0x80;
    const auto whole = static_cast<long long>(m >> 8);
    return x.isnegative() ? -whole : whole;
}

long long truncatedwhole(const gwnumber& x) {
    int shift = 0;
    const wide m = scaled(x, shift);
    if (shift >= 62)
        return x.isnegative() ? -(1ll << 62) : (1ll << 62);
    const auto whole = static_cast<long long>(m >> 8);
    return x.isnegative() ? -whole : whole;
}

std::pair<long long, int> todecimal(const gwnumber& x, int digits) {
    if (digits <= 0)
        return {0, 0};
    const numberkind kind = x.kind();
    const layout l = layoutof(kind);
    const denormalform top = justunderpower(kind, digits);
    const denormalform bottom = justunderpower(kind, digits - 1);
    int exp10 = 0;
    denormalform d = denormal(x);
    while (magnitudegreater(d, top)) {
        d = dividebyten(kind, d);
        ++exp10;
    }
    d = applycarry(kind, d);
    while (magnitudegreater(bottom, d)) {
        d = multiplybyten(kind, d);
        --exp10;
    }
    d = applycarry(kind, d);
    const int shift = d.exponent - l.bias;
    wide m = shift > 0 ? d.mantissa << shift : shiftright(d.mantissa, -shift);
    if (m & 0x80)
        m += 0x80;
    const auto whole = static_cast<long long>(m >> 8);
    return {d.negative ? -whole : whole, exp10};
}

gwnumber fromdecimal(numberkind kind, wide mantissa, bool negative, int exp10) {
    denormalform d = fromwhole(kind, mantissa, negative);
    for (; exp10 < 0; ++exp10)
        d = dividebyten(kind, d);
    for (; exp10 > 0; --exp10) {
        d = multiplybyten(kind, d);
        if (d.exponent > 400) // far beyond the range: stop working, the result overflows
            break;
    }
    return normalise(kind, d);
}

} // namespace zov::basic::floatcore
