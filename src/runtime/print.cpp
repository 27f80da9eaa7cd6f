#include "runtime/print.h"

#include "runtime/host.h"
#include "runtime/screen.h"
#include "speech/speaking.h"

#include <cmath>
#include <cstdio>

namespace zov {

char decimalseparator = '.';

namespace {

bool ispausemark(char c) { return c == '.' || c == ',' || c == ';' || c == '?'; }

// Blanks and control characters; bytes of 0x80 and up are letters of the code page.
bool isleadingfiller(char c) { return static_cast<unsigned char>(c) <= ' '; }

} // namespace

void printstring(const ansistring& text, std::uint8_t mode) {
    printmode = mode;
    writescreen(text);
    if (text.empty())
        return;
    const printspeech speech = speechofprint(text);
    for (int mark = 0; mark < speech.pausemarks; ++mark)
        loop().pausems(pausemarkms, [] { return breakrequested.load(); });
    speaktext(speech.spoken);
}

printspeech speechofprint(const ansistring& text) {
    size_t start = 0;
    while (start < text.size() && isleadingfiller(text[start]))
        ++start;
    if (start == text.size() || !ispausemark(text[start]))
        return {0, text};
    printspeech speech;
    while (start < text.size() && ispausemark(text[start])) {
        ++speech.pausemarks;
        ++start;
    }
    speech.spoken = text.substr(start);
    return speech;
}

void printnumber(std::uint8_t mode, double value) {
    const ansistring text = formatnumber(value);
    printmode = mode;
    writescreen(text);
    if (!text.empty())
        speaktext(text);
}

ansistring formatnumber(double value) {
    if (value == 0) // also -0
        return "0";
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    ansistring text;
    for (const char* p = buffer; *p; ++p) {
        if (*p == '.') {
            text += decimalseparator;
        } else if (*p == 'E') {
            // Exponent without "+" and without leading zeros: 1E15, 1E-5.
            text += 'E';
            ++p;
            if (*p == '-')
                text += *p++;
            else if (*p == '+')
                ++p;
            while (*p == '0' && p[1] != '\0')
                ++p;
            text += p;
            break;
        } else {
            text += *p;
        }
    }
    return text;
}

} // namespace zov
