#include "braille/brlapi/brlapikeys.h"

#include "runtime/cp1250.h"

#include <iterator>
#include <string>

namespace zov {

void acceptkeys(brlapi_handle_t* handle) {
    brlapi__ignoreKeys(handle, brlapi_rangeType_all, nullptr, 0);
    const brlapi_keyCode_t commands[] = {
        BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNUP, BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNDN,
        BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINLT, BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINRT};
    brlapi__acceptKeys(handle, brlapi_rangeType_key, commands, std::size(commands));
    const brlapi_keyCode_t dots[] = {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_PASSDOTS};
    brlapi__acceptKeys(handle, brlapi_rangeType_command, dots, std::size(dots));
    const brlapi_keyCode_t symbols[] = {BRLAPI_KEY_TYPE_SYM};
    brlapi__acceptKeys(handle, brlapi_rangeType_type, symbols, std::size(symbols));
}

std::optional<braillekey> braillekeyof(std::uint64_t code) {
    const std::uint64_t type = code & BRLAPI_KEY_TYPE_MASK;
    const std::uint64_t value = code & BRLAPI_KEY_CODE_MASK;
    if (type == BRLAPI_KEY_TYPE_CMD) {
        const std::uint64_t block = value & BRLAPI_KEY_CMD_BLK_MASK;
        const auto argument = static_cast<unsigned>(value & BRLAPI_KEY_CMD_ARG_MASK);
        if (block == BRLAPI_KEY_CMD_PASSDOTS)
            return braillekey{braillekey::dots, argument & 0xFF};
        switch (value) {
        case BRLAPI_KEY_CMD_LNUP:
            return braillekey{braillekey::lineup, 0};
        case BRLAPI_KEY_CMD_LNDN:
            return braillekey{braillekey::linedown, 0};
        case BRLAPI_KEY_CMD_FWINLT:
            return braillekey{braillekey::panleft, 0};
        case BRLAPI_KEY_CMD_FWINRT:
            return braillekey{braillekey::panright, 0};
        default:
            return std::nullopt;
        }
    }
    if (type != BRLAPI_KEY_TYPE_SYM)
        return std::nullopt;
    switch (value) {
    case BRLAPI_KEY_SYM_BACKSPACE:
        return braillekey{braillekey::character, 0x08};
    case BRLAPI_KEY_SYM_LINEFEED:
        return braillekey{braillekey::character, '\r'};
    case BRLAPI_KEY_SYM_ESCAPE:
        return braillekey{braillekey::character, 0x1B};
    default:
        break;
    }
    // A character: Latin-1 below 0x100, any other with the Unicode flag.
    std::uint32_t character = 0;
    if (value < 0x100)
        character = static_cast<std::uint32_t>(value);
    else if (value & BRLAPI_KEY_SYM_UNICODE)
        character = static_cast<std::uint32_t>(value & (BRLAPI_KEY_SYM_UNICODE - 1));
    else
        return std::nullopt;
    if (character == 0x7F)
        return braillekey{braillekey::character, 0x08};
    std::string utf8;
    if (character < 0x80) {
        utf8 = std::string(1, static_cast<char>(character));
    } else if (character < 0x800) {
        utf8 = {static_cast<char>(0xC0 | (character >> 6)),
                static_cast<char>(0x80 | (character & 0x3F))};
    } else if (character < 0x10000) {
        utf8 = {static_cast<char>(0xE0 | (character >> 12)),
                static_cast<char>(0x80 | ((character >> 6) & 0x3F)),
                static_cast<char>(0x80 | (character & 0x3F))};
    } else {
        return std::nullopt;
    }
    const ansistring ansi = utf8toansi(utf8);
    if (ansi.size() != 1 || (ansi[0] == '?' && character != '?'))
        return std::nullopt;
    return braillekey{braillekey::character, static_cast<unsigned char>(ansi[0])};
}

} // namespace zov
