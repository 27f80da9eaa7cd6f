#include "sound/defaultbank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

namespace zov {

namespace {

constexpr double tau = 2 * std::numbers::pi;
constexpr int harmoniccount = 16; // enough for a 64-sample period (Nyquist at 32)

// Scales to a peak of `peak` of full scale and rounds to 16 bits.
std::vector<std::int16_t> quantised(const std::vector<double>& signal, double peak) {
    double top = 0;
    for (double x : signal)
        top = std::max(top, std::abs(x));
    const double scale = top > 0 ? peak * 32767.0 / top : 0;
    std::vector<std::int16_t> samples;
    samples.reserve(signal.size());
    for (double x : signal)
        samples.push_back(static_cast<std::int16_t>(std::lround(x * scale)));
    return samples;
}

// A small fixed generator, so the clicks come out the same on every build.
struct noisesource {
    std::uint32_t state;
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0; // [-1, 1)
    }
};

wavedata click(int n) {
    const double durationms = 6 + (n * 7) % 40; // 6 to 45 ms, well inside a key's response
    const int length = static_cast<int>(clickrate * durationms / 1000);
    const double decay = length / (3.0 + n % 3);
    const int attack = clickrate / 2000; // half a millisecond, so the start does not pop
    std::vector<double> signal(static_cast<std::size_t>(length));
    noisesource noise{static_cast<std::uint32_t>(n) * 2654435761u};
    double lowpassed = 0;
    const double smoothing = 0.15 + 0.04 * n; // brighter noise for higher numbers
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / clickrate;
        const double envelope = std::exp(-i / decay) * std::min(1.0, (i + 1.0) / attack);
        double x = 0;
        switch ((n - 1) % 4) {
        case 0: // a ringing tick
            x = std::sin(tau * (600 + 150 * n) * t);
            break;
        case 1: // a burst of coloured noise
            lowpassed += std::min(smoothing, 0.95) * (noise.next() - lowpassed);
            x = lowpassed;
            break;
        case 2: { // a falling chirp
            const double start = 2000 + 100 * n;
            const double fall = std::log(3.0) / (durationms / 1000);
            x = std::sin(tau * start * (1 - std::exp(-fall * t)) / fall);
            break;
        }
        default: // a wood block: two inharmonic partials
            x = std::sin(tau * (300 + 90 * n) * t) + 0.6 * std::sin(tau * 2.7 * (300 + 90 * n) * t);
            break;
        }
        signal[static_cast<std::size_t>(i)] = x * envelope;
    }
    return {"click" + std::to_string(n), clickrate, quantised(signal, 0.6)};
}

wavedata beepwave() {
    const int length = beeprate / 5; // 200 ms
    const int fade = beeprate / 200; // 5 ms in and out, so neither end clicks
    std::vector<double> signal(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / beeprate;
        const double envelope = std::min({1.0, (i + 1.0) / fade, (length - i) / double(fade)});
        signal[static_cast<std::size_t>(i)] =
            envelope * (std::sin(tau * 1000 * t) + 0.3 * std::sin(tau * 3000 * t));
    }
    return {"beep", beeprate, quantised(signal, 0.6)};
}

} // namespace

std::vector<double> wavesetharmonics(int set) {
    std::vector<double> a(harmoniccount, 0.0);
    for (int k = 1; k <= harmoniccount; ++k) {
        double& h = a[static_cast<std::size_t>(k - 1)];
        switch (set) {
        case 0: // sine
            h = k == 1;
            break;
        case 1: // triangle
            h = k % 2 ? 1.0 / (k * k) : 0;
            break;
        case 2: // square
            h = k % 2 ? 1.0 / k : 0;
            break;
        case 3: // sawtooth
            h = 1.0 / k;
            break;
        case 4: // pulse of a quarter period
            h = std::abs(std::sin(std::numbers::pi * k / 4)) / k;
            break;
        case 5: // organ: the octaves of a pipe rank
            h = k == 1 ? 1.0 : k == 2 ? 0.7 : k == 4 ? 0.5 : k == 8 ? 0.3 : 0;
            break;
        case 6: // reed: strong odd partials
            h = k == 1 ? 1.0 : k == 3 ? 0.75 : k == 5 ? 0.5 : k == 7 ? 0.14 : k == 9 ? 0.5 : 0;
            break;
        case 7: // nasal: the third partial leads
            h = k == 1 ? 0.4 : k == 2 ? 0.8 : k == 3 ? 1.0 : k == 4 ? 0.5 : k == 5 ? 0.3 : 0;
            break;
        case 8: // soft flute: the octave and little else
            h = k == 1 ? 1.0 : k == 2 ? 0.5 : k == 3 ? 0.1 : 0;
            break;
        default: // buzz: every partial, slowly falling
            h = 1.0 / std::sqrt(k);
            break;
        }
    }
    return a;
}

std::vector<wavedata> defaultsoundbank() {
    std::vector<wavedata> bank;
    for (int set = 0; set < wavesetcount; ++set) {
        const std::vector<double> harmonics = wavesetharmonics(set);
        std::vector<double> period(notesamples, 0.0);
        for (int i = 0; i < notesamples; ++i)
            for (int k = 1; k <= harmoniccount; ++k)
                period[static_cast<std::size_t>(i)] += harmonics[static_cast<std::size_t>(k - 1)] *
                                                       std::sin(tau * k * i / notesamples);
        const std::vector<std::int16_t> samples = quantised(period, 0.7);
        for (int note = 1; note <= notecount; ++note)
            bank.push_back({"snd" + std::to_string(note) + std::to_string(set), noterate, samples});
    }
    bank.push_back(beepwave());
    for (int n = 1; n <= clickcount; ++n)
        bank.push_back(click(n));
    return bank;
}

} // namespace zov
