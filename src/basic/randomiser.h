#pragma once
// GW-BASIC's random number generator: a 24-bit linear congruential generator, its value divided
// by 2^24 and returned as a single; RANDOMIZE and RND(x) as GW-BASIC treats them.
#include "basic/numbers.h"

#include <cstdint>

namespace zov::basic {

class randomiser {
  public:
    // The state at start-up and after RUN, NEW and CLEAR.
    randomiser() { clear(); }
    void clear();

    // RANDOMIZE n: n as written or computed (its kind matters: GW-BASIC mixes the bytes of its
    // memory form into the seed). RANDOMIZE without a number asks for one; the caller reads it
    // (as VAL would) and passes it rounded with CINT.
    void randomize(const gwnumber& seed);

    // RND: the next value, 0 <= value < 1.
    gwnumber rnd();
    // RND(x): x > 0 the next value; x = 0 the last value again; x < 0 restarts the sequence
    // from a state made of x's single-precision mantissa and returns its first value.
    gwnumber rnd(const gwnumber& x);

    // The generator's 24-bit state (for saving and tests).
    std::uint32_t state() const { return state_; }

  private:
    void step();
    std::uint32_t state_ = 0;
};

} // namespace zov::basic
