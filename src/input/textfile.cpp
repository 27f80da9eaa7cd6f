#include "input/textfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace zov {

std::vector<ansistring> readtextlines(const ansistring& filename) {
    errno = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(filename.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) {
        if (errno == ENOENT || errno == 0)
            throw error("File not found: " + printable(filename));
        throw error("Cannot read " + printable(filename) + ": " + std::strerror(errno));
    }
    std::vector<ansistring> lines;
    ansistring line;
    char buffer[65536];
    bool pending = false; // a line has begun and not yet ended
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        for (std::size_t i = 0; i < got; ++i) {
            if (buffer[i] == '\n') {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                lines.push_back(std::move(line));
                line.clear();
                pending = false;
            } else {
                line.push_back(buffer[i]);
                pending = true;
            }
        }
        if (got < sizeof buffer)
            break;
    }
    if (std::ferror(file.get()))
        throw error("Cannot read " + printable(filename));
    if (pending) {
        if (line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string printable(const ansistring& text) {
    constexpr std::size_t maxlength = 60;
    std::string shown;
    for (const char c : text.substr(0, maxlength)) {
        const auto byte = static_cast<unsigned char>(c);
        shown.push_back(byte >= 0x20 && byte < 0x7F ? c : '?');
    }
    if (text.size() > maxlength)
        shown += "...";
    return shown;
}

} // namespace zov
