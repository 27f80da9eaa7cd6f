#pragma once
// What a listener would hear in a rendered mix: pitch, level and timbre of mono float samples.
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace soundtest {

using samples = std::vector<float>;

inline samples slice(const samples& x, std::size_t from, std::size_t count) {
    from = std::min(from, x.size());
    count = std::min(count, x.size() - from);
    return samples(x.begin() + static_cast<long>(from),
                   x.begin() + static_cast<long>(from + count));
}

inline double rms(const samples& x) {
    double sum = 0;
    for (float v : x)
        sum += static_cast<double>(v) * v;
    return x.empty() ? 0 : std::sqrt(sum / static_cast<double>(x.size()));
}

inline double peak(const samples& x) {
    double top = 0;
    for (float v : x)
        top = std::max(top, std::abs(static_cast<double>(v)));
    return top;
}

inline double decibels(double ratio) {
    return 20 * std::log10(ratio);
}

// Magnitude of the Hann-windowed spectrum at `hertz`.
inline double magnitude(const samples& x, int rate, double hertz) {
    const double step = 2 * std::numbers::pi * hertz / rate;
    const std::complex<double> turn(std::cos(step), -std::sin(step));
    std::complex<double> phasor(1, 0), sum(0, 0);
    const double n = static_cast<double>(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n);
        sum += phasor * (x[i] * window);
        phasor *= turn;
        if (i % 4096 == 4095)
            phasor /= std::abs(phasor); // keeps rounding from drifting the phasor
    }
    return std::abs(sum) / (n / 4); // a sine of amplitude a gives a
}

// The frequency of the strongest component between `low` and `high` hertz.
inline double dominantfrequency(const samples& x, int rate, double low, double high) {
    double best = low, bestmagnitude = -1;
    const double coarse = 0.1;
    for (double f = low; f <= high; f += coarse)
        if (const double m = magnitude(x, rate, f); m > bestmagnitude)
            bestmagnitude = m, best = f;
    // Golden-section search inside the winning step: the main lobe has one peak.
    double a = best - coarse, b = best + coarse;
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 30; ++i) {
        const double c = b - g * (b - a), d = a + g * (b - a);
        if (magnitude(x, rate, c) > magnitude(x, rate, d))
            b = d;
        else
            a = c;
    }
    return (a + b) / 2;
}

// Amplitudes of the first `count` harmonics of `fundamental`, scaled to a unit vector, so that
// two sounds of one timbre compare equal whatever their level.
inline std::vector<double> timbre(const samples& x, int rate, double fundamental, int count) {
    std::vector<double> profile;
    double norm = 0;
    for (int k = 1; k <= count; ++k) {
        profile.push_back(magnitude(x, rate, k * fundamental));
        norm += profile.back() * profile.back();
    }
    for (double& p : profile)
        p /= std::sqrt(norm);
    return profile;
}

inline std::vector<double> unitvector(std::vector<double> v, std::size_t count) {
    v.resize(count);
    double norm = 0;
    for (double a : v)
        norm += a * a;
    for (double& a : v)
        a /= std::sqrt(norm);
    return v;
}

inline double distance(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum);
}

} // namespace soundtest
