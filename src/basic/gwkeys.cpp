#include "basic/gwkeys.h"

namespace zov::basic {
namespace {

// The scan codes of the keys of the main block, by the character they type unshifted and
// shifted (a US keyboard, as GW-BASIC's tables are).
struct row {
    std::string_view plain, shifted;
    std::uint8_t first;
};
constexpr row rows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 2},
    {"qwertyuiop[]", "QWERTYUIOP{}", 16},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 30},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 43},
};

} // namespace

gwkey keyoftext(const ansistring& text) {
    if (text.size() == 2 && text[0] == '\0')
        return {0, static_cast<std::uint8_t>(text[1])};
    if (text.size() != 1)
        return {};
    const auto c = static_cast<unsigned char>(text[0]);
    switch (c) {
    case 0x81:
        return {0, scanup};
    case 0x82:
        return {0, scandown};
    case 0x84:
        return {0, scanleft};
    case 0x88:
        return {0, scanright};
    case 27:
        return {0, 1};
    case 8:
        return {0, 14};
    case 9:
        return {0, 15};
    case 13:
        return {0, 28};
    case 32:
        return {0, 57};
    default:
        break;
    }
    if (c >= 1 && c <= 26) // Ctrl and a letter
        return {ctrlflag, keyoftext(ansistring(1, static_cast<char>('a' + c - 1))).scancode};
    for (const row& r : rows) {
        if (const auto at = r.plain.find(static_cast<char>(c)); at != std::string_view::npos)
            return {0, static_cast<std::uint8_t>(r.first + at)};
        if (const auto at = r.shifted.find(static_cast<char>(c)); at != std::string_view::npos)
            return {shiftflag, static_cast<std::uint8_t>(r.first + at)};
    }
    return {};
}

int fixedkeynumber(const gwkey& key) {
    if (key.scancode >= scanf1 && key.scancode < scanf1 + 10)
        return key.scancode - scanf1 + 1;
    switch (key.scancode) {
    case scanup:
        return 11;
    case scanleft:
        return 12;
    case scanright:
        return 13;
    case scandown:
        return 14;
    default:
        return 0;
    }
}

ansistring classickeytext(const ansistring& text) {
    if (text.size() != 1)
        return text;
    const gwkey key = keyoftext(text);
    if (static_cast<unsigned char>(text[0]) >= 0x80 && key.scancode != 0)
        return ansistring(1, '\0') + static_cast<char>(key.scancode);
    return text;
}

int escapesequence(std::string_view bytes, ansistring& key) {
    if (bytes.empty() || bytes[0] != '\x1B')
        return 0;
    if (bytes.size() < 3)
        return bytes.size() == 1 || bytes[1] == '[' || bytes[1] == 'O' ? -1 : 0;
    const auto extended = [&key](int scancode) {
        key = ansistring(1, '\0') + static_cast<char>(scancode);
    };
    if (bytes[1] == 'O' || bytes[1] == '[') {
        // ESC O P to S: F1 to F4; ESC [ A to D and ESC O A to D: the arrows; H and F Home, End.
        switch (bytes[2]) {
        case 'P': case 'Q': case 'R': case 'S':
            extended(scanf1 + bytes[2] - 'P');
            return 3;
        case 'A':
            extended(scanup);
            return 3;
        case 'B':
            extended(scandown);
            return 3;
        case 'C':
            extended(scanright);
            return 3;
        case 'D':
            extended(scanleft);
            return 3;
        case 'H':
            extended(71);
            return 3;
        case 'F':
            extended(79);
            return 3;
        default:
            break;
        }
    }
    if (bytes[1] != '[')
        return 0;
    // ESC [ number ~: 11 to 15 F1 to F5, 17 to 21 F6 to F10, 1 Home, 2 Insert, 3 Delete, 4 End,
    // 5 Page Up, 6 Page Down.
    std::size_t at = 2;
    int number = 0;
    while (at < bytes.size() && at < 5 && bytes[at] >= '0' && bytes[at] <= '9')
        number = number * 10 + (bytes[at++] - '0');
    if (at == bytes.size())
        return at < 5 ? -1 : 0;
    if (at == 2 || bytes[at] != '~')
        return 0;
    int scancode = 0;
    if (number >= 11 && number <= 15)
        scancode = scanf1 + number - 11;
    else if (number >= 17 && number <= 21)
        scancode = scanf1 + 5 + number - 17;
    else if (number >= 1 && number <= 6)
        scancode = std::array{71, 82, 83, 79, 73, 81}[static_cast<std::size_t>(number - 1)];
    if (scancode == 0)
        return 0;
    extended(scancode);
    return static_cast<int>(at + 1);
}

std::array<ansistring, 10> defaultsoftkeys() {
    return {"LIST ", "RUN\r", "LOAD\"", "SAVE\"", "CONT\r", ",\"LPT1:\"\r",
            "TRON\r", "TROFF\r", "KEY ", "SCREEN 0,0,0\r"};
}

} // namespace zov::basic
