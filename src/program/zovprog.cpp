#include "program/zovprog.h"

#include "runtime/ansi.h"
#include "runtime/print.h"
#include "runtime/services.h"
#include "runtime/stack.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace zov {
namespace {

// The game's texts are written here in UTF-8 and turned into the Windows-1250 bytes that the
// terminal speaks and shows while the program compiles, so no text is converted at run time and a
// letter the code page lacks cannot slip through: it stops the build.
consteval char windows1250(char32_t letter) {
    struct entry {
        char32_t letter;
        unsigned char code;
    };
    constexpr entry table[] = {
        {U'á', 0xE1}, {U'Á', 0xC1}, {U'ä', 0xE4}, {U'Ä', 0xC4}, {U'č', 0xE8}, {U'Č', 0xC8},
        {U'ď', 0xEF}, {U'Ď', 0xCF}, {U'é', 0xE9}, {U'É', 0xC9}, {U'ě', 0xEC}, {U'Ě', 0xCC},
        {U'í', 0xED}, {U'Í', 0xCD}, {U'ĺ', 0xE5}, {U'Ĺ', 0xC5}, {U'ľ', 0xBE}, {U'Ľ', 0xBC},
        {U'ň', 0xF2}, {U'Ň', 0xD2}, {U'ó', 0xF3}, {U'Ó', 0xD3}, {U'ô', 0xF4}, {U'Ô', 0xD4},
        {U'ŕ', 0xE0}, {U'Ŕ', 0xC0}, {U'ř', 0xF8}, {U'Ř', 0xD8}, {U'š', 0x9A}, {U'Š', 0x8A},
        {U'ť', 0x9D}, {U'Ť', 0x8D}, {U'ú', 0xFA}, {U'Ú', 0xDA}, {U'ů', 0xF9}, {U'Ů', 0xD9},
        {U'ý', 0xFD}, {U'Ý', 0xDD}, {U'ž', 0x9E}, {U'Ž', 0x8E},
    };
    for (const entry& e : table)
        if (e.letter == letter)
            return static_cast<char>(e.code);
    throw "a letter that the game's Windows-1250 table does not hold";
}

template <std::size_t N> struct windows1250text {
    char bytes[N] = {};
    std::size_t length = 0;

    consteval windows1250text(const char (&utf8)[N]) {
        std::size_t i = 0;
        while (i + 1 < N) {
            const auto lead = static_cast<unsigned char>(utf8[i]);
            if (lead < 0x80) {
                bytes[length++] = static_cast<char>(lead);
                ++i;
            } else if ((lead & 0xE0) == 0xC0 && i + 2 < N) {
                const auto trail = static_cast<unsigned char>(utf8[i + 1]);
                bytes[length++] =
                    windows1250(static_cast<char32_t>(((lead & 0x1F) << 6) | (trail & 0x3F)));
                i += 2;
            } else {
                throw "only ASCII and two-byte UTF-8 letters are expected in the game's texts";
            }
        }
    }
};

// "dobrý ďeň;"_ansi is that text in Windows-1250.
template <windows1250text text> ansistring operator""_ansi() {
    return ansistring(text.bytes, text.length);
}

// The four signals: one tone of 300 ms each, and the points for taking it. Index 0 is unused so
// that a signal's number is its index, as in the program's arrays.
struct signaltype {
    double value;
    double waveset;
    double points;
};
constexpr std::array<signaltype, 5> signals{{
    {0, 0, 0},
    {60, 0, 0},
    {200, 2, 1},
    {340, 5, 2},
    {700, 8, -3},
}};
constexpr double signalms = 300;

// How many "," follow a signal on each level; every comma is a 300 ms pause.
constexpr std::array<int, 8> commasbylevel{0, 10, 8, 6, 4, 2, 1, 0};

// Lines that more than one place jumps to: the three subroutines, the closing sweep and the end
// of a game.
constexpr int beepinterludeline = 1600;
constexpr int recordfanfareline = 1700;
constexpr int equalfigureline = 1800;
constexpr int closingsweepline = 1500;
constexpr int endofgameline = 880;

// Each level has a block of 80 lines for its record: the check, then the line a new record
// returns to, then the line an equalled one returns to.
constexpr int recordblockline = 940;
constexpr int recordblocklength = 80;
constexpr int newrecordoffset = 40;
constexpr int equalrecordoffset = 60;

constexpr std::array<int, 23> returnlines{
    80,   110,  120,  160,  170,  180,  190,  200,  880,  980,  1000, 1060,
    1080, 1140, 1160, 1220, 1240, 1300, 1320, 1380, 1400, 1460, 1480,
};

// The level whose record block holds `line`.
std::size_t recordlevel(int line) {
    return static_cast<std::size_t>((line - recordblockline) / recordblocklength + 1);
}

bool isreturnline(int line) {
    for (int known : returnlines)
        if (known == line)
            return true;
    return false;
}

void playsignal(double signal) {
    const signaltype& s = signals[static_cast<std::size_t>(signal)];
    playtone({s.value}, s.waveset, signalms);
}

} // namespace

// The reaction game, kept in the shape of its BASIC source: `line` is the line being run, GOSUB
// pushes the line to continue at and jumps, RETURN pops it and jumps there.
void zovprog() {
    double hour = 0;
    double level = 0;
    double signal = 0;
    double points = 0;
    double score = 0;
    double attempts = 0;
    double games = 0;
    std::array<double, 8> record{}; // record[1] to record[7], by level; 0 means none yet
    ansistring key;

    int line = 10;
    const auto gosub = [&line](int subroutine, int continueat) {
        pushline(continueat);
        line = subroutine;
    };
    // RETURN; false when the popped line is none that a GOSUB of this program pushes, which ends
    // the program.
    const auto basicreturn = [&line] {
        line = popline();
        return isreturnline(line);
    };

    for (;;) {
        switch (line) {
        case 10:
            clearstack();
            randomize();
            line = 20;
            break;

        case 20: // greeting by the hour of the day
            hour = valstring(leftstring(timestring(), 2));
            if (hour > 8 && hour < 18)
                printstring("dobrý ďeň;"_ansi, 0);
            else if (hour > 2 && hour < 9)
                printstring("dobré ráno;"_ansi, 0);
            else
                printstring("dobrý večer;"_ansi, 0);
            line = 30;
            break;

        case 30: // opening melody
            playtone({200}, 0, 140);
            playtone({249}, 0, 140);
            playtone({300}, 0, 140);
            playtone({150}, 0, 140);
            playtone({200}, 0, 200);
            line = 40;
            break;

        case 40:
            printstring("HRA, ciele."_ansi, 0);
            gosub(beepinterludeline, 80);
            break;

        case 80:
            printstring("pravidlá, hociktorá klávesa okrem medzerníka."_ansi, 0);
            line = 90;
            break;

        case 90: // the space bar skips the rules, any other key reads them
            click(17);
            key = getkey();
            if (key == " ")
                line = 210;
            else if (key.empty())
                line = 90;
            else
                line = 100;
            break;

        case 100:
            printstring("táto hra precvičí tvoj postreh."_ansi, 0);
            gosub(beepinterludeline, 110);
            break;

        case 110:
            printstring(
                "buďeš reagovať na štyri zvukové signály, ktoré obsahujú ruozny počet bodov."_ansi,
                0);
            gosub(beepinterludeline, 120);
            break;

        case 120:
            printstring("signál,"_ansi, 0);
            playsignal(1);
            printstring("má hodnotu nula bodov."_ansi, 0);
            printstring("signál,"_ansi, 0);
            playsignal(2);
            printstring("má hodnotu jedného bodu."_ansi, 0);
            printstring("signál,"_ansi, 0);
            playsignal(3);
            printstring("má hodnotu DVOCH BODOV."_ansi, 0);
            printstring("signál,"_ansi, 0);
            playsignal(4);
            printstring("má hodnotu mínus troch bodov."_ansi, 0);
            gosub(beepinterludeline, 160);
            break;

        case 160:
            printstring("pri zazňení lubovolného signálu stlačíš medzerník."_ansi, 0);
            gosub(beepinterludeline, 170);
            break;

        case 170:
            printstring("cielom hry je získať dvadsaťjeden bodov."_ansi, 0);
            gosub(beepinterludeline, 180);
            break;

        case 180:
            printstring("kto získa viac ako dvadsaťjedna bodov prehral."_ansi, 0);
            gosub(beepinterludeline, 190);
            break;

        case 190:
            printstring("hra má 7 stupňov náročnosti. zvol ich po vyzvaní číslami 1 až 7."_ansi, 0);
            gosub(beepinterludeline, 200);
            break;

        case 200:
            printstring("keď chceš hru prerušiť stlač súčasňe obe krajné klávesy."_ansi, 0);
            line = 90;
            break;

        case 210: // choice of level
            printstring("zvol stupeň náročnosti."_ansi, 0);
            click(19);
            line = 220;
            break;

        case 220:
            click(9);
            key = getkey();
            if (key.size() == 1 && key[0] >= '1' && key[0] <= '7') {
                level = valstring(key);
                line = 230;
            } else {
                line = 220;
            }
            break;

        case 230: // a round: draw until the signal is 1 to 4
            signal = std::floor(rnd(1) * 10);
            line = (signal == 0 || signal > 4) ? 230 : 240;
            break;

        case 240:
            playsignal(signal);
            line = 250;
            break;

        case 250: // the time to react after the tone
            for (int comma = 1; comma <= commasbylevel[static_cast<std::size_t>(level)]; ++comma)
                printstring(","_ansi, 0);
            line = 260;
            break;

        case 260:
            key = getkey();
            if (key == "-") {
                gosub(beepinterludeline, endofgameline);
            } else if (key == " ") {
                points = signals[static_cast<std::size_t>(signal)].points;
                line = 270;
            } else {
                line = 230;
            }
            break;

        case 270:
            score = score + points;
            printnumber(0, score);
            attempts = attempts + 1;
            line = 280;
            break;

        case 280:
            line = score < 21 ? 230 : 290;
            break;

        case 290:
            if (score > 21) {
                printstring("lutujem. viac ako 21 prehráva."_ansi, 0);
                gosub(beepinterludeline, endofgameline);
            } else {
                line = 300;
            }
            break;

        case 300: // exactly 21
            printstring("počet pokusov"_ansi, 2);
            printnumber(0, attempts);
            score = 0;
            line = recordblockline + recordblocklength * (static_cast<int>(level) - 1);
            break;

        // The record of each level: the first finished game sets it quietly, a worse one says
        // nothing, an equal one and a better one are celebrated.
        case 940:
        case 1020:
        case 1100:
        case 1180:
        case 1260:
        case 1340:
        case 1420: {
            const int block = line;
            double& best = record[recordlevel(block)];
            if (best == 0) {
                best = attempts;
                gosub(beepinterludeline, endofgameline);
            } else if (attempts > best) {
                gosub(beepinterludeline, endofgameline);
            } else if (attempts == best) {
                gosub(equalfigureline, block + equalrecordoffset);
            } else {
                gosub(recordfanfareline, block + newrecordoffset);
            }
            break;
        }

        case 980: // a new record
        case 1060:
        case 1140:
        case 1220:
        case 1300:
        case 1380:
        case 1460: {
            double& best = record[recordlevel(line)];
            printstring("nový rekord. doterajší bol"_ansi, 2);
            printnumber(2, best);
            printstring("pokusov."_ansi, 0);
            best = attempts;
            line = closingsweepline;
            break;
        }

        case 1000: // the record equalled
        case 1080:
        case 1160:
        case 1240:
        case 1320:
        case 1400:
        case 1480:
            printstring("vyrovnaňie doterajšieho rekordu."_ansi, 0);
            line = closingsweepline;
            break;

        case closingsweepline:
            for (double value = 1310; value >= 50; value -= 60)
                playtone({value}, 8, 60);
            line = endofgameline;
            break;

        case endofgameline:
            printstring("čas;"_ansi, 0);
            printstring(leftstring(timestring(), 5), 2);
            printstring(";,chceš končiť? stlač hociktorú klávesu okrem medzerníka."_ansi, 0);
            click(19);
            score = 0;
            games = games + 1;
            line = 890;
            break;

        case 890: // the space bar plays again, any other key ends the program
            click(6);
            key = getkey();
            if (key == " ") {
                attempts = 0;
                line = 210;
            } else if (key.empty()) {
                line = 890;
            } else {
                line = 900;
            }
            break;

        case 900:
            printstring("áno. ďakujem. počet hier,"_ansi, 2);
            printnumber(0, games);
            return;

        case beepinterludeline:
            for (int count = 1; count <= 8; ++count)
                beep();
            printstring(";"_ansi, 0);
            if (!basicreturn())
                return;
            break;

        case recordfanfareline: {
            constexpr std::array<std::array<double, 2>, 10> fanfare{{
                {270, 190},
                {200, 190},
                {270, 380},
                {270, 380},
                {300, 190},
                {335, 190},
                {300, 190},
                {255, 190},
                {270, 380},
                {270, 380},
            }};
            for (const auto& [value, durationms] : fanfare)
                playtone({value}, 0, durationms);
            if (!basicreturn())
                return;
            break;
        }

        case equalfigureline:
            for (int pair = 1; pair <= 8; ++pair) {
                playtone({370}, 8, 90);
                playtone({400}, 8, 90);
            }
            if (!basicreturn())
                return;
            break;

        default: // a jump to a line that the program does not have
            return;
        }
    }
}

} // namespace zov
