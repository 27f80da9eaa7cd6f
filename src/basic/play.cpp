#include "basic/play.h"

#include "basic/textcase.h"

#include <cmath>
#include <string_view>

namespace zov::basic {

namespace {

constexpr int maxnesting = 32; // X inside X: a string that plays itself would never end
constexpr int lastnote = 84;

[[noreturn]] void illegal() {
    throw gwerror(gwerrornumber::illegalfunctioncall);
}

// Note 1 is the C of octave 0 and the A of octave 2 is 440 Hz.
double notefrequency(int note) {
    return 440.0 * std::pow(2.0, (note - 34) / 12.0);
}

double soundfraction(articulation style) {
    switch (style) {
    case articulation::legato:
        return 1.0;
    case articulation::staccato:
        return 0.75;
    case articulation::normal:
        break;
    }
    return 0.875;
}

// A number made whole as GW-BASIC's CINT does: halves away from zero, 6 Overflow outside the
// integers.
double wholenumber(double value) {
    const double rounded = std::round(value);
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        throw gwerror(gwerrornumber::overflow);
    return rounded;
}

bool isdigit(int c) {
    return c >= '0' && c <= '9';
}
bool isletter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
class macroreader {
  public:
    macroreader(const ansistring& macro, playsettings& settings, const playvariables& variables,
                std::vector<playnote>& notes)
        : settings_(settings), variables_(variables), notes_(notes) {
        run(macro, 0);
    }

  private:
    playsettings& settings_;
    const playvariables& variables_;
    std::vector<playnote>& notes_;
    std::string_view text_;
    std::size_t pos_ = 0;

    // Blanks (spaces only) are allowed between everything.
    int peek() {
        while (pos_ < text_.size() && text_[pos_] == ' ')
            ++pos_;
        return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1;
    }
    int take() {
        const int c = peek();
        if (c >= 0)
            ++pos_;
        return c;
    }
    bool takeif(char wanted) {
        if (peek() != static_cast<unsigned char>(wanted))
            return false;
        ++pos_;
        return true;
    }

    void run(const ansistring& macro, int depth) {
        if (depth > maxnesting)
            illegal();
        const std::string_view saved = text_;
        const std::size_t savedpos = pos_;
        text_ = macro;
        pos_ = 0;
        for (int c; (c = take()) >= 0;)
            command(asciiupper(static_cast<char>(c)), depth);
        text_ = saved;
        pos_ = savedpos;
    }

    void command(char c, int depth) {
        switch (c) {
        case ';':
            return;
        case 'X':
            run(stringvariable(), depth + 1);
            return;
        case 'N': {
            const int note = number();
            if (note < 0 || note > lastnote)
                illegal();
            const double length = dotted(1.0 / settings_.length, false);
            if (note == 0)
                pause(length);
            else
                tone(notefrequency(note), length);
            return;
        }
        case 'L':
            settings_.length = ranged(number(), 1, 64);
            return;
        case 'T':
            settings_.tempo = ranged(number(), 32, 255);
            return;
        case 'O':
            settings_.octave = ranged(number(), 0, 6);
            return;
        case '>':
            if (settings_.octave < 6)
                ++settings_.octave;
            return;
        case '<':
            if (settings_.octave > 0)
                --settings_.octave;
            return;
        case 'M':
            modifier();
            return;
        case 'P': {
            const int length = literal();
            if (length < 0 || length > 64)
                illegal();
            const double whole = dotted(length == 0 ? 0.0 : 1.0 / length, length == 0);
            if (length > 0)
                pause(whole);
            return;
        }
        default:
            break;
        }
        static constexpr std::string_view names = "CDEFGAB";
        static constexpr int steps[] = {0, 2, 4, 5, 7, 9, 11};
        const auto index = names.find(c);
        if (index == std::string_view::npos)
            illegal();
        int step = steps[index];
        // Only the black keys of a piano: no C flat, F flat, E sharp or B sharp.
        if (takeif('#') || takeif('+')) {
            if (c == 'E' || c == 'B')
                illegal();
            ++step;
        } else if (takeif('-')) {
            if (c == 'C' || c == 'F')
                illegal();
            --step;
        }
        const int length = literal();
        if (length > 64)
            illegal();
        double whole = 1.0 / settings_.length;
        if (length > 0)
            whole = 1.0 / length;
        whole = dotted(whole, false);
        tone(notefrequency(settings_.octave * 12 + step + 1), whole);
    }

    void modifier() {
        switch (asciiupper(static_cast<char>(take()))) {
        case 'N':
            settings_.style = articulation::normal;
            return;
        case 'L':
            settings_.style = articulation::legato;
            return;
        case 'S':
            settings_.style = articulation::staccato;
            return;
        case 'F':
            settings_.background = false;
            return;
        case 'B':
            settings_.background = true;
            return;
        default:
            illegal();
        }
    }

    static int ranged(int value, int low, int high) {
        if (value < low || value > high)
            illegal();
        return value;
    }

    // A length in notes (a quarter is 0.25), with each dot adding half again. A dot after a
    // length that was given as 0 is illegal when `nodots`.
    double dotted(double whole, bool nodots) {
        while (takeif('.')) {
            if (nodots)
                illegal();
            whole *= 1.5;
        }
        return whole;
    }

    void tone(double frequency, double whole) {
        const double ms = whole * 240000.0 / settings_.tempo;
        const double sounding = ms * soundfraction(settings_.style);
        notes_.push_back({frequency, sounding, ms - sounding});
    }
    void pause(double whole) { notes_.push_back({0.0, 0.0, whole * 240000.0 / settings_.tempo}); }

    // Digits written in the string, -1 when there are none. Blanks may come between them.
    int literal() {
        if (!isdigit(peek()))
            return -1;
        long value = 0;
        while (isdigit(peek())) {
            value = value * 10 + (take() - '0');
            if (value > 65535)
                illegal();
        }
        return static_cast<int>(value);
    }

    // A command's number: digits, or "=name;" for a variable's value, after an optional sign.
    int number() {
        int sign = 1;
        if (takeif('-'))
            sign = -1;
        else
            takeif('+');
        if (takeif('=')) {
            double value = 0;
            if (!variables_.number || !variables_.number(variablename(), value))
                illegal();
            return sign * static_cast<int>(wholenumber(value));
        }
        const int value = literal();
        if (value < 0)
            illegal();
        return sign * value;
    }

    ansistring stringvariable() {
        ansistring text;
        if (!variables_.text || !variables_.text(variablename(), text))
            illegal();
        return text;
    }

    // A variable's name up to its ";", or VARPTR$'s three bytes.
    ansistring variablename() {
        const int first = peek();
        if (first < 0)
            illegal();
        if (first <= 8) {
            if (text_.size() - pos_ < 3)
                illegal();
            ansistring bytes(text_.substr(pos_, 3));
            pos_ += 3;
            return bytes;
        }
        if (!isletter(first))
            illegal();
        ansistring name;
        while (pos_ < text_.size() && text_[pos_] != ';')
            if (text_[pos_++] != ' ')
                name += asciiupper(text_[pos_ - 1]);
        if (!takeif(';'))
            illegal();
        return name;
    }
};

} // namespace

std::vector<playnote> playnotes(const ansistring& macro, playsettings& settings,
                                const playvariables& variables) {
    std::vector<playnote> notes;
    macroreader(macro, settings, variables, notes);
    return notes;
}

soundtone soundarguments(double frequency, double durationticks) {
    const double hz = wholenumber(frequency);
    if (!(std::fabs(durationticks) <= 65535.0))
        illegal();
    if (durationticks == 0.0)
        return {0.0, 0.0};
    if (hz != 0.0 && hz < 37.0)
        illegal();
    const bool silent = hz == 0.0 || hz == 32767.0;
    const double ms = std::fabs(durationticks) * 1000.0 / clockticksperseconds;
    return {silent ? 0.0 : hz, ms, durationticks < 1.0 / 44.0};
}

} // namespace zov::basic
