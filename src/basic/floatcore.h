#pragma once
// The arithmetic of GW-BASIC's float format, bit for bit: its rounding of sums, products and
// quotients, its conversions from whole numbers and to decimal digits. Used by numbers.cpp,
// numberformat.cpp and val.cpp; callers outside them use numbers.h.
//
// A float is worked on "denormal": the mantissa with its leading 1 and a carry byte below it
// (32 bits for a single, 64 for a double), the biased exponent as an int that may leave the
// range while working, and the sign apart. Its value is mantissa * 2^(exponent - bias - 8), bias
// being 152 for a single and 184 for a double.
#include "basic/numbers.h"

#include <utility>

namespace zov::basic::floatcore {

__extension__ typedef unsigned __int128 wide;

struct denormalform {
    int exponent = 0; // 0: zero
    wide mantissa = 0;
    bool negative = false;
};

denormalform denormal(const gwnumber& x);
// Rounds the carry byte (halves to even) and packs; a soft gwerror 6 above the range, zero below.
gwnumber normalise(numberkind kind, denormalform d);
denormalform adddenormal(numberkind kind, denormalform left, denormalform right);
gwnumber multiplyfloats(numberkind kind, const gwnumber& left, const gwnumber& right);
gwnumber dividefloats(numberkind kind, const gwnumber& left, const gwnumber& right);

// A whole number as a float, its mantissa cut (not rounded) to the float's width.
gwnumber fromint(numberkind kind, long long value);
gwnumber fromwide(numberkind kind, wide magnitude, bool negative);
// An IEEE double as a float, its mantissa cut to the float's width.
gwnumber fromieee(numberkind kind, double value);
// The float rounded to a whole number (halves away from zero) or truncated; magnitudes beyond
// 2^62 come back as +-2^62.
long long roundedwhole(const gwnumber& x);
long long truncatedwhole(const gwnumber& x);

// The float as a whole `digits`-digit decimal mantissa (signed) and a power of ten, worked as
// GW-BASIC does (its divisions and multiplications by ten, its rounding).
std::pair<long long, int> todecimal(const gwnumber& x, int digits);
// mantissa * 10^exp10 as a float of the kind.
gwnumber fromdecimal(numberkind kind, wide mantissa, bool negative, int exp10);

int digitsof(numberkind kind); // 7 or 16

} // namespace zov::basic::floatcore
