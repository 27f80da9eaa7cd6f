#include "runtime/services.h"

#include "runtime/host.h"
#include "runtime/print.h"
#include "sound/wavelist.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>

namespace zov {

ansistring keybuffer;
bool soundplaying = false;
std::uint8_t lastwaveset = 1;
std::int32_t lastduration = 1;
double lastrandom = 0;
bool soundsallowed = true;
int soundvolume = 0;

namespace {

std::mt19937_64 generator{0};

wave& findwave(const std::string& name) {
    if (!mainwavelist) {
        if (!whynomainwavelist.empty())
            throw error("The wave '" + name + "' cannot be played: " + whynomainwavelist);
        throw error("There is no sound device, so the wave '" + name + "' cannot be played");
    }
    return mainwavelist->find(name);
}

// Whole part of a double, held inside what an int can take.
long long truncated(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 9.0e18)
        return 9000000000000000000LL;
    if (value <= -9.0e18)
        return -9000000000000000000LL;
    return static_cast<long long>(value);
}

bool isblank(char c) {
    return c == ' ';
}
bool isdigit(char c) {
    return c >= '0' && c <= '9';
}

double hexvalue(const ansistring& text) {
    size_t p = 0;
    while (p < text.size() && isblank(text[p]))
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '-' || text[p] == '+'))
        negative = text[p++] == '-';
    if (p >= text.size() || text[p] != '$')
        throw error("'" + text + "' is not a valid integer value");
    ++p;
    std::uint32_t value = 0;
    const size_t first = p;
    for (; p < text.size(); ++p) {
        const char c = text[p];
        int digit;
        if (isdigit(c))
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            throw error("'" + text + "' is not a valid integer value");
        if (p - first >= 8)
            throw error("'" + text + "' is not a valid integer value");
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    if (p == first)
        throw error("'" + text + "' is not a valid integer value");
    // Eight hex digits fill a 32-bit integer, sign bit included.
    const double result = static_cast<std::int32_t>(value);
    return negative ? -result : result;
}

double decimalvalue(const ansistring& text) {
    size_t p = 0;
    while (p < text.size() && isblank(text[p]))
        ++p;
    const size_t start = p;
    if (p < text.size() && (text[p] == '-' || text[p] == '+'))
        ++p;
    size_t digits = 0;
    while (p < text.size() && isdigit(text[p]))
        ++p, ++digits;
    if (p < text.size() && text[p] == '.') {
        ++p;
        while (p < text.size() && isdigit(text[p]))
            ++p, ++digits;
    }
    if (digits == 0)
        return 0;
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
        ++p;
        if (p < text.size() && (text[p] == '-' || text[p] == '+'))
            ++p;
        size_t exponentdigits = 0;
        while (p < text.size() && isdigit(text[p]))
            ++p, ++exponentdigits;
        if (exponentdigits == 0)
            return 0;
    }
    if (p != text.size())
        return 0;
    // from_chars takes no "+" sign.
    size_t from = start;
    if (text[from] == '+')
        ++from;
    double value = 0;
    const auto result = std::from_chars(text.data() + from, text.data() + text.size(), value);
    if (result.ec != std::errc())
        return 0;
    return value;
}

double nextrandom() {
    return static_cast<double>(generator() >> 11) * 0x1.0p-53; // 53 bits: [0, 1)
}

} // namespace

namespace {

// When the last getkey without a key returned, and since when such calls have come back to back
// (-1: the last call took a key, or none has been made).
long long lastemptykeyms = -1;
long long idlepollingsincems = -1;

// How long a getkey that finds no key waits, from the time of the call.
int keywaitms(long long nowms) {
    const long long gap = nowms - lastemptykeyms;
    if (lastemptykeyms < 0 || gap < 0 || gap >= getkeybacktobackms || nowms < idlepollingsincems)
        idlepollingsincems = nowms;
    return static_cast<int>(std::clamp<long long>((nowms - idlepollingsincems) / getkeyidlefraction,
                                                  getkeywaitms, getkeyidlewaitms));
}

} // namespace

ansistring getkey() {
    const long long calledms = clock().steadyms();
    loop().delivermessages();
    if (keybuffer.empty())
        loop().waitmessages(keywaitms(calledms));
    ansistring key;
    key.swap(keybuffer);
    lastemptykeyms = key.empty() ? clock().steadyms() : -1;
    return key;
}

void playtone(const std::vector<double>& values, double waveset, double duration) {
    if (!soundsallowed)
        return;
    if (waveset > 9)
        waveset = lastwaveset;
    if (duration < 0)
        duration = lastduration;
    lastwaveset = static_cast<std::uint8_t>(truncated(waveset));
    lastduration = static_cast<std::int32_t>(truncated(duration));
    soundplaying = true;
    ansistring logged;
    for (double value : values)
        logged += formatnumber(value) + " ";
    logevent("tone", logged + "set " + std::to_string(lastwaveset) + " " +
                         std::to_string(lastduration) + " ms");
    std::vector<wave*> playing;
    try {
        for (size_t i = 0; i < values.size(); ++i) {
            long long value = truncated(values[i]);
            if (value == 0)
                value = 2;
            wave& w = findwave("snd" + std::to_string(i + 1) + std::to_string(lastwaveset));
            w.setlooped(true);
            w.setfrequency(static_cast<int>(64 * value));
            w.setvolume(soundvolume);
            w.play(false);
            playing.push_back(&w);
        }
        if (lastduration > 0)
            loop().starttimer(lastduration, TimerTimer);
        // Inside a key's handler the next key is held, not delivered: it ends the tone as its
        // key-down would.
        while (soundplaying && !loop().inputheld())
            loop().waitmessages(-1);
        soundplaying = false;
        loop().stoptimer();
    } catch (...) {
        soundplaying = false;
        loop().stoptimer();
        for (wave* w : playing)
            w->stop();
        throw;
    }
    for (wave* w : playing)
        w->stop();
}

void TimerTimer() {
    loop().stoptimer();
    soundplaying = false;
}

void beep() {
    if (!soundsallowed)
        return;
    logevent("beep", {});
    wave& w = findwave("beep");
    w.setvolume(soundvolume);
    w.play(true);
}

void click(double n) {
    if (!soundsallowed)
        return;
    const std::string name = "click" + std::to_string(truncated(n));
    logevent("click", name.substr(5));
    wave& w = findwave(name);
    w.setvolume(soundvolume);
    w.play(true);
}

ansistring timestring() {
    const std::tm now = clock().localnow();
    char text[16];
    std::snprintf(text, sizeof text, "%02d %02d %02d ", now.tm_hour % 100, now.tm_min % 100,
                  now.tm_sec % 100);
    return text;
}

ansistring leftstring(const ansistring& text, double n) {
    const long long count = truncated(n);
    if (count <= 0)
        return {};
    return text.substr(0, static_cast<size_t>(count));
}

double valstring(const ansistring& text) {
    if (text.find('%') == ansistring::npos)
        return decimalvalue(text);
    ansistring replaced = text;
    for (char& c : replaced)
        if (c == '%')
            c = '$';
    return hexvalue(replaced);
}

void randomize() {
    generator.seed(clock().seed());
}

void randomizewith(double seed) {
    std::uint64_t bits;
    static_assert(sizeof bits == sizeof seed);
    std::memcpy(&bits, &seed, sizeof bits);
    generator.seed(bits);
}

double rnd(double x) {
    if (x > 0) {
        lastrandom = nextrandom();
        return lastrandom;
    }
    if (x < 0) {
        randomize();
        return nextrandom();
    }
    return lastrandom;
}

} // namespace zov
