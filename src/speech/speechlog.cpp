/*
 * Turns events from the host's event log into text lines and appends them to a file, through a
 * handler that holds the open file and a zero-based clock.
 */
#include "speech/speechlog.h"

#include "runtime/cp1250.h"
#include "runtime/host.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace zov {

std::string speechlogline(long long milliseconds, std::string_view kind, const ansistring& text) {
    ansistring flat = text;
    // Without the unsigned cast, letters from 128 up would be negative where char is signed, and
    // be blanked too.
    for (char& c : flat)
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    std::string line = std::to_string(milliseconds);
    line += ' ';
    line += kind;
    // An empty text adds no trailing blank: 1520 and "stop" give "1520 stop".
    if (!flat.empty()) {
        line += ' ';
        line += ansitoutf8(flat);
    }
    line += '\n';
    return line;
}

void startspeechlogfile(const std::string& path, std::function<long long()> clock) {
    std::FILE* opened = std::fopen(path.c_str(), "a");
    if (!opened)
        throw error("Cannot open the speech log " + path + ": " + std::strerror(errno));
    // std::function needs a copyable handler, so its copies share the file and the last one
    // destroyed closes it.
    std::shared_ptr<std::FILE> file(opened, std::fclose);
    if (!clock) {
        const auto start = std::chrono::steady_clock::now();
        clock = [start] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - start)
                .count();
        };
    } else {
        // The caller's clock is read once here as zero: started at 5000, a reading of 6520 logs
        // 1520.
        clock = [clock, start = clock()] { return clock() - start; };
    }
    seteventlog([file, clock](std::string_view kind, const ansistring& text) {
        const std::string line = speechlogline(clock(), kind, text);
        std::fwrite(line.data(), 1, line.size(), file.get());
        std::fflush(file.get());
    });
}

} // namespace zov
