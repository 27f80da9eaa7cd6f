// libFuzzer target: the braille table loader takes any bytes, ends, and writes only inside its
// tables (the sanitizers catch a write outside them). The entries it keeps, and its warning about
// the lines that did not fit, are checked against a plain reading of the format done here.
#include "fuzzlines.h"
#include "input/brailletable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The two sides of the "=" keep neutral names because their meaning depends on the section: name
// and dots for a prefix, text and dots for a character.
struct entry {
    std::string prefix; // the section's name for a prefixed character; empty otherwise
    std::string before;
    std::string after;
};

// Splits at the first "=" only, so "==36" gives an empty first part and "=36" as the second. A
// line without "=" supplies both parts whole.
entry split(std::string_view line, std::string_view prefix) {
    const auto separator = line.find('=');
    if (separator == std::string_view::npos)
        return {std::string(prefix), std::string(line), std::string(line)};
    return {std::string(prefix), std::string(line.substr(0, separator)),
            std::string(line.substr(separator + 1))};
}

struct table {
    std::vector<entry> prefixes; // only the last "prefixes" section counts
    std::vector<entry> chars;
    // Set once a line finds its table full, and not reset when a later section clears the
    // prefixes.
    bool ignored = false;
};

table expectedtable(std::string_view bytes) {
    table result;
    enum { none, prefixes, characters, prefixed } section = none;
    std::string_view name;
    while (!bytes.empty()) {
        const std::string_view line = fuzzsupport::nextline(bytes);
        if (!line.empty() && line.front() == '[') {
            // Drops the first and last characters without checking that the last is a "]". A lone
            // "[" gets an empty name, because its size minus two would wrap round.
            name = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string_view();
            section = name == "prefixes"                ? prefixes
                      : name == "characters"            ? characters
                      : !name.empty() && name[0] == '#' ? prefixed
                                                        : none;
            // A repeated prefixes section starts over, while characters add up across sections.
            if (section == prefixes)
                result.prefixes.clear();
            continue;
        }
        // Lines in the prefixes section that do not begin with "#" are passed over and do not
        // count as ignored.
        if (section == prefixes && !line.empty() && line.front() == '#') {
            if (result.prefixes.size() < zov::maxbrlprefixes)
                result.prefixes.push_back(split(line, ""));
            else
                result.ignored = true;
        } else if ((section == characters || section == prefixed) && !line.empty()) {
            if (result.chars.size() < zov::maxbrlchars)
                result.chars.push_back(split(line, section == prefixed ? name : ""));
            else
                result.ignored = true;
        }
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zov::brailletablename = "fuzz_input.ebt";
    std::FILE* file = std::fopen(zov::brailletablename.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    // The tables outlive one input, so an input without a prefixes section would otherwise be
    // compared with the count left by the one before.
    zov::brlprefixcount = 0;
    zov::loadbrailletable();
    // The counts are checked first because the loops below index the tables up to them.
    if (zov::brlprefixcount > zov::maxbrlprefixes || zov::brlcharcount > zov::maxbrlchars)
        std::abort();

    const table expected =
        expectedtable(std::string_view(reinterpret_cast<const char*>(data), size));
    // The two flags have opposite senses, so equality is the error: either lines were dropped
    // without a warning, or a warning came though every line fitted.
    if (zov::brlprefixcount != expected.prefixes.size() ||
        zov::brlcharcount != expected.chars.size() ||
        zov::brailletablewarning.empty() == expected.ignored)
        std::abort();
    for (std::size_t i = 0; i < expected.prefixes.size(); ++i)
        if (zov::brlprefixes[i].name != expected.prefixes[i].before ||
            zov::brlprefixes[i].dots != expected.prefixes[i].after)
            std::abort();
    for (std::size_t i = 0; i < expected.chars.size(); ++i)
        if (zov::brlchars[i].prefix != expected.chars[i].prefix ||
            zov::brlchars[i].text != expected.chars[i].before ||
            zov::brlchars[i].dots != expected.chars[i].after)
            std::abort();
    return 0;
}
