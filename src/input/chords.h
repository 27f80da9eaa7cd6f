#pragma once
// Six-key braille entry. The home-row keys F, D, S (dots 1 to 3) and J, K, L (dots 4 to 6) act as
// the keys of a braille writer: a chord is the set of dot keys held, translated through the
// braille table when its first key is released.
#include "runtime/ansi.h"

#include <array>

namespace zov {

// Virtual-key codes of dots 1 to 6.
constexpr std::array<int, 6> dotkeys{70, 68, 83, 74, 75, 76};

// The chord being typed: empty when none is pending, " " for Space without any dot key,
// otherwise the digits of the dots held in ascending order ("1" to "123456").
extern ansistring brlchord;
// The active prefix: empty, or the name of a prefix of the braille table ("#cap").
extern ansistring brlprefix;
// The input dialog's committed prefix, as it stood after its last key release.
extern ansistring savedprefix;

// At a character event in braille keyboard mode: sets brlchord from the dot keys down now (see
// keystate.h). With no dot key down it is " " when Space is down and empty otherwise, and the
// active prefix ends, because a key typed without dots is not part of braille writing.
void readchord();

// The text `chord` produces in the current prefix state:
// - " " gives " " and ends the prefix;
// - a prefix's chord (recognised in every state) makes that prefix active and gives "";
// - otherwise the first character entry with these dots under the active prefix gives its text
//   (the capital sign "#cap" then ends; any other prefix stays until Space or another prefix);
// - with no entry the result is "" and the prefix is unchanged. A prefixed chord never falls back
//   to plain writing.
ansistring translatechord(const ansistring& chord);

} // namespace zov
