#include "basic/randomiser.h"

namespace zov::basic {

namespace {
constexpr std::uint32_t period = 1u << 24;
constexpr std::uint32_t multiplier = 214013;
constexpr std::uint32_t increment = 2531011;
constexpr std::uint32_t startstate = 0x4FC752;
// How far one unit of a RANDOMIZE seed moves the state.
constexpr std::int64_t seedstep = 0x43FD00;
} // namespace

void randomiser::clear() {
    state_ = startstate;
}

void randomiser::step() {
    state_ = static_cast<std::uint32_t>(
        (static_cast<std::uint64_t>(state_) * multiplier + increment) % period);
}

void randomiser::randomize(const gwnumber& seed) {
    // GW-BASIC reads the seed's memory form: its last two bytes, exclusive-or the two before
    // them for a float, taken as a signed 16-bit number.
    const std::string raw = seed.bytes();
    const std::size_t n = raw.size();
    auto byte = [&](std::size_t i) {
        return static_cast<unsigned>(static_cast<unsigned char>(raw[i]));
    };
    unsigned low = byte(n - 2), high = byte(n - 1);
    if (n >= 4) {
        low ^= byte(n - 4);
        high ^= byte(n - 3);
    }
    const auto mixed = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
    state_ &= 0xFF;
    step();
    std::int64_t next = static_cast<std::int64_t>(state_) + mixed * seedstep;
    next %= period;
    if (next < 0)
        next += period;
    state_ = static_cast<std::uint32_t>(next);
}

namespace {
gwnumber fraction(std::uint32_t state) {
    return divide(gwnumber::fromwhole(numberkind::single, state),
                  gwnumber::fromwhole(numberkind::single, period));
}
} // namespace

gwnumber randomiser::rnd() {
    step();
    return fraction(state_);
}

gwnumber randomiser::rnd(const gwnumber& x) {
    const gwnumber s = tosingle(x);
    if (s.iszero())
        return fraction(state_);
    if (s.isnegative()) {
        // The state becomes the single's 24-bit mantissa (with its leading 1).
        state_ = static_cast<std::uint32_t>(s.mantissa() >> 40) % period;
    }
    step();
    return fraction(state_);
}

} // namespace zov::basic
