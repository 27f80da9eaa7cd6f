#pragma once
// For the fuzz targets' own readings of the text formats: the lines of a file as the loaders see
// them, split at LF with a CR before it dropped.
#include <string_view>

namespace fuzzsupport {

// Takes the first line off `bytes` and returns it.
inline std::string_view nextline(std::string_view& bytes) {
    const auto end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

} // namespace fuzzsupport
