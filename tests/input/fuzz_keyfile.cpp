// libFuzzer target: the key file loader takes any bytes and either fills echotable or raises a
// zov::error; it never crashes or writes outside the table. What it stores and where it stops are
// checked against a plain reading of the format done here.
#include "fuzzlines.h"
#include "input/keyfile.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct entry {
    unsigned char key;
    std::string echo;
};

// The number before the "=": blanks, an optional sign, digits only, within 32 bits.
bool readkey(std::string_view text, unsigned char& key) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    std::uint64_t magnitude = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (fault != std::errc() || magnitude > (negative ? 2147483648u : 2147483647u))
        return false;
    key = static_cast<unsigned char>(negative ? 0u - magnitude : magnitude);
    return true;
}

// The lines the file should store, in order, and whether a bad line ends the reading.
std::vector<entry> expectedentries(std::string_view bytes, bool& bad) {
    std::vector<entry> entries;
    bad = false;
    while (!bytes.empty()) {
        const std::string_view line = fuzzsupport::nextline(bytes);
        if (line.empty())
            continue;
        const auto separator = line.find('=');
        unsigned char key = 0;
        if (separator == std::string_view::npos || !readkey(line.substr(0, separator), key)) {
            bad = true;
            break;
        }
        entries.push_back({key, std::string(line.substr(separator + 1))});
    }
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zov::keyfilename = "fuzz_input.eky";
    std::FILE* file = std::fopen(zov::keyfilename.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    zov::echotable.fill({});
    bool raised = false;
    try {
        zov::loadkeyfile();
    } catch (const zov::error& e) {
        // A bad line: its message stays short whatever bytes the line held.
        raised = true;
        if (std::string_view(e.what()).size() >= 300)
            std::abort();
    }

    bool bad = false;
    const auto entries =
        expectedentries(std::string_view(reinterpret_cast<const char*>(data), size), bad);
    if (raised != bad)
        std::abort();
    // After entry 255 the lines wrap round, so each entry holds the last line that reached it.
    for (std::size_t slot = 0; slot < zov::echotable.size(); ++slot) {
        entry expected{0, ""};
        for (std::size_t i = slot; i < entries.size(); i += zov::echotable.size())
            expected = entries[i];
        if (zov::echotable[slot].key != expected.key || zov::echotable[slot].echo != expected.echo)
            std::abort();
    }
    return 0;
}
