#include "settings/pathvalue.h"

#include "runtime/cp1250.h"

namespace zov {
namespace {

constexpr std::string_view uriprefix = "file://";

bool needsuri(const std::string& path) {
    if (path.empty())
        return false;
    if (path.front() == ' ' || path.back() == ' ' || path.front() == '"' || path.front() == '\'' ||
        path.starts_with(uriprefix))
        return true;
    for (const char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    // Only a path that survives the trip through the code page keeps the plain form.
    return ansitoutf8(utf8toansi(path)) != path;
}

int hexdigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

ansistring pathvalue(const std::string& path) {
    if (!needsuri(path))
        return utf8toansi(path);
    static constexpr char digits[] = "0123456789ABCDEF";
    ansistring value(uriprefix);
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7F && c != '%') {
            value.push_back(c);
        } else {
            value.push_back('%');
            value.push_back(digits[byte >> 4]);
            value.push_back(digits[byte & 0xF]);
        }
    }
    return value;
}

std::string pathfromvalue(const ansistring& value) {
    if (!value.starts_with(uriprefix))
        return ansitoutf8(value);
    std::string path;
    for (std::size_t i = uriprefix.size(); i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size()) {
            const int high = hexdigit(value[i + 1]);
            const int low = hexdigit(value[i + 2]);
            if (high >= 0 && low >= 0) {
                path.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        path.push_back(value[i]);
    }
    return path;
}

} // namespace zov
