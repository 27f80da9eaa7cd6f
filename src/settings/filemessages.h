#pragma once
// Messages about the user's files in the interface language, naming the real cause.
#include "runtime/atomicfile.h"
#include "runtime/regularfile.h"

#include <string>

namespace zov {

// Why `path` could not be read (reading.fault is not none), UTF-8, for an error box or the
// console's standard error: "The file x.bas does not exist.", "x is a folder, not a file.".
std::string readfailuremessage(const filereading& reading, const std::string& path);

// Why a write failed, UTF-8: "Cannot make the folder /home/a/.config: you may not write there."
std::string writefailuremessage(const writeerror& failure);

// Runs `write`; a writeerror escaping it is raised again as zov::error with writefailuremessage.
template <typename Write> void writeinlanguage(Write write) {
    try {
        write();
    } catch (const writeerror& failure) {
        throw error(writefailuremessage(failure));
    }
}

// Fills %1 and %2 of a pattern (UTF-8).
std::string filledtext(std::string pattern, const std::string& first,
                       const std::string& second = {});

} // namespace zov
