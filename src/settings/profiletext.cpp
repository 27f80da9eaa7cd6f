// The ini format itself, on bytes in memory. The file handling is in profile.cpp; this part is
// kept free of it so that it can be fuzzed on its own.
#include "settings/profile.h"

// Values are Windows-1250 bytes: no character set conversion, and the parser is compiled here
// rather than taken from the shared library (which would pull in ICU).
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace zov {
namespace {

// Case-insensitive for section and key names. Duplicate keys are kept as they are in the file,
// so that a read finds the first of them, as the profile functions do.
struct profiledata {
    CSimpleIniA ini{false, true, false};

    bool load(std::string_view bytes) {
        ini.SetSpaces(false);
        ini.SetQuotes(false);
        return ini.LoadData(bytes.data(), bytes.size()) >= 0;
    }
};

} // namespace

std::optional<ansistring> findprofilevalue(std::string_view filebytes, const std::string& section,
                                           const std::string& key) {
    profiledata data;
    if (!data.load(filebytes))
        return std::nullopt;
    const char* value = data.ini.GetValue(section.c_str(), key.c_str(), nullptr);
    if (value == nullptr)
        return std::nullopt;
    return ansistring(value);
}

std::optional<std::string> setprofilevalue(std::string_view filebytes, const std::string& section,
                                           const std::string& key, const ansistring& value) {
    profiledata data;
    if (!data.load(filebytes))
        return std::nullopt;

    // A key that is already there keeps its spelling and its place.
    std::string keyname = key;
    CSimpleIniA::TNamesDepend keys;
    if (data.ini.GetAllKeys(section.c_str(), keys)) {
        const SI_GenericNoCase<char> less;
        for (const auto& entry : keys) {
            if (!less(entry.pItem, key.c_str()) && !less(key.c_str(), entry.pItem)) {
                keyname = entry.pItem;
                break;
            }
        }
    }

    ansistring line = value;
    std::replace(line.begin(), line.end(), '\r', ' ');
    std::replace(line.begin(), line.end(), '\n', ' ');
    // Replacing removes every line of the key, so duplicates collapse into the first one.
    if (data.ini.SetValue(section.c_str(), keyname.c_str(), line.c_str(), nullptr, true) < 0)
        return std::nullopt;
    std::string out;
    if (data.ini.Save(out) < 0)
        return std::nullopt;
    return out;
}

std::optional<int> parseprofileinteger(std::string_view value) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!value.empty() && blank(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && blank(value.back()))
        value.remove_suffix(1);

    if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
        std::uint32_t bits = 0;
        const char* first = value.data() + 2;
        const char* last = value.data() + value.size();
        const auto [end, fault] = std::from_chars(first, last, bits, 16);
        if (fault != std::errc() || end != last)
            return std::nullopt;
        return static_cast<std::int32_t>(bits);
    }

    // from_chars takes a minus sign but no plus sign.
    if (!value.empty() && value.front() == '+') {
        value.remove_prefix(1);
        if (value.empty() || value.front() == '-')
            return std::nullopt;
    }
    int number = 0;
    const char* last = value.data() + value.size();
    const auto [end, fault] = std::from_chars(value.data(), last, number, 10);
    if (fault != std::errc() || end != last)
        return std::nullopt;
    return number;
}

} // namespace zov
