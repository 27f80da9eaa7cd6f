// PLAY strings to notes and pauses, and SOUND's arguments to a tone, with GW-BASIC's ranges.
#include "basic/play.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

using zov::basic::gwerror;
using zov::basic::playnotes;
using zov::basic::playsettings;
using zov::basic::playvariables;
using zov::basic::soundarguments;

namespace {

// The notes as "Hz/sound ms/silence ms" joined by blanks, or "error N".
std::string played(const std::string& macro, playsettings& settings,
                   const playvariables& variables = {}) {
    try {
        std::string out;
        for (const auto& note : playnotes(macro, settings, variables)) {
            char text[64];
            std::snprintf(text, sizeof text, "%s%.2f/%.2f/%.2f", out.empty() ? "" : " ",
                          note.frequencyhz, note.soundms, note.silencems);
            out += text;
        }
        return out;
    } catch (const gwerror& e) {
        return "error " + std::to_string(e.number());
    }
}

struct playcase {
    const char* macro;
    const char* notes;
};

const playcase playcases[] = {
    // a quarter note at tempo 120 lasts 500 ms, 7/8 of it sounding
    {"C", "1046.50/437.50/62.50"},
    {"O2A", "440.00/437.50/62.50"},
    {"o2 a b c", "440.00/437.50/62.50 493.88/437.50/62.50 261.63/437.50/62.50"},
    {"N37 N0 N84", "523.25/437.50/62.50 0.00/0.00/500.00 7902.13/437.50/62.50"},
    {"O3 C# D- D+ E-", "554.37/437.50/62.50 554.37/437.50/62.50 622.25/437.50/62.50 "
                       "622.25/437.50/62.50"},
    {"L8 T240 MS E", "1318.51/93.75/31.25"},
    {"ML A2.", "1760.00/1500.00/0.00"},
    {"MN A8.. A0", "1760.00/492.19/70.31 1760.00/437.50/62.50"},
    {"L16 N1.", "65.41/164.06/23.44"},
    {"P4 P2. P0 P64", "0.00/0.00/500.00 0.00/0.00/1500.00 0.00/0.00/31.25"},
    {"O6 > B < < O0 < C", "7902.13/437.50/62.50 65.41/437.50/62.50"},
    {"MB;MF; C ;", "1046.50/437.50/62.50"},
    {"", ""},
    // errors: 5 Illegal function call
    {"B#", "error 5"},
    {"E+", "error 5"},
    {"C-", "error 5"},
    {"F-", "error 5"},
    {"A65", "error 5"},
    {"P", "error 5"},
    {"P0.", "error 5"},
    {"P65", "error 5"},
    {"T31", "error 5"},
    {"T256", "error 5"},
    {"L0", "error 5"},
    {"L65", "error 5"},
    {"O7", "error 5"},
    {"O-1", "error 5"},
    {"O", "error 5"},
    {"N85", "error 5"},
    {"MX", "error 5"},
    {"H", "error 5"},
    {"C\tD", "error 5"},
    {"XA$", "error 5"},
    {"O=Q;", "error 5"},
};

TEST(basicplay, notesandpauses) {
    for (const playcase& c : playcases) {
        playsettings settings;
        EXPECT_EQ(played(c.macro, settings), c.notes) << c.macro;
    }
}

TEST(basicplay, settingsgoontothenextstring) {
    playsettings settings;
    EXPECT_EQ(played("O2 L8 T60 MS MB", settings), "");
    EXPECT_EQ(played("A", settings), "440.00/375.00/125.00");
    EXPECT_TRUE(settings.background);
    // A bad command keeps what came before it.
    EXPECT_EQ(played("O3 L2 Z O5", settings), "error 5");
    EXPECT_EQ(settings.octave, 3);
    EXPECT_EQ(settings.length, 2);
}

TEST(basicplay, variablesinthestring) {
    const std::map<std::string, std::string> texts = {
        {"A$", "CD"}, {"S$(2)", "O2A"}, {"LOOP$", "XLOOP$;"}};
    const std::map<std::string, double> numbers = {{"I", 2.5}, {"T%", 240}, {"BIG", 1e6}};
    playvariables variables;
    variables.text = [&](const std::string& name, std::string& text) {
        const auto found = texts.find(name);
        if (found == texts.end())
            return false;
        text = found->second;
        return true;
    };
    variables.number = [&](const std::string& name, double& value) {
        const auto found = numbers.find(name);
        if (found == numbers.end())
            return false;
        value = found->second;
        return true;
    };
    const playcase cases[] = {
        {"O=I; XA$; E", "523.25/437.50/62.50 587.33/437.50/62.50 659.26/437.50/62.50"},
        {"T=T%; X s$( 2 );", "440.00/218.75/31.25"},
        {"O=-I;", "error 5"},
        {"XLOOP$;", "error 5"},
        {"XNONE$;", "error 5"},
        {"XA$ C", "error 5"},
        {"L=BIG;", "error 6"},
    };
    for (const playcase& c : cases) {
        playsettings settings;
        EXPECT_EQ(played(c.macro, settings, variables), c.notes) << c.macro;
    }
}

TEST(basicplay, soundarguments) {
    struct soundcase {
        double frequency, ticks;
        const char* tone; // "Hz/ms" with "+" when endless, or "error N"
    };
    const soundcase cases[] = {
        {440, 18.2065, "440.00/1000.00"},
        {1000.4, 1, "1000.00/54.93"},
        {37, 65535, "37.00/3599542.20"},
        {0, 10, "0.00/549.25"},
        {32767, 1, "0.00/54.93"},
        {440, 0, "0.00/0.00"},
        {20, 0, "0.00/0.00"},
        {440, 0.01, "440.00/0.55+"},
        {440, -2, "440.00/109.85+"},
        {36, 1, "error 5"},
        {-440, 1, "error 5"},
        {32767.5, 1, "error 6"},
        {-40000, 0, "error 6"},
        {440, 65536, "error 5"},
        {440, -65536, "error 5"},
    };
    for (const soundcase& c : cases) {
        std::string got;
        try {
            const auto tone = soundarguments(c.frequency, c.ticks);
            char text[64];
            std::snprintf(text, sizeof text, "%.2f/%.2f%s", tone.frequencyhz, tone.durationms,
                          tone.endless ? "+" : "");
            got = text;
        } catch (const gwerror& e) {
            got = "error " + std::to_string(e.number());
        }
        EXPECT_EQ(got, c.tone) << c.frequency << "," << c.ticks;
    }
    EXPECT_EQ(zov::basic::beeptone.frequencyhz, 800.0);
    EXPECT_EQ(zov::basic::beeptone.durationms, 250.0);
}

} // namespace
