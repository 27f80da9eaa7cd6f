#pragma once
// Whole-file writes that a crash or a full disk cannot leave half-done: the bytes go to a
// temporary file in the same folder, are flushed to the disk, and the temporary file is renamed
// over the old one. On any failure the old file stays as it was and an error is raised.
#include <string>
#include <string_view>

namespace zov {

// Raises zov::error "Unable to write to <path>" when the file cannot be written.
void writefileatomically(const std::string& path, std::string_view bytes);

// Makes the folders of `path` that are missing, each readable by its owner only. A folder that
// cannot be made is left for the write into it to report.
void makefoldersfor(const std::string& path);

} // namespace zov
