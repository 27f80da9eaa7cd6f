#include "basic/fileslisting.h"

#include "basic/filenames.h"
#include "basic/numbers.h"
#include "runtime/cp1250.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace zov::basic {

namespace {

// One entry of FILES: a short name in GW-BASIC's columns ("PROG    .BAS"), a longer one as it is,
// a folder marked "<DIR>"; each takes one or more 18-column cells.
ansistring filescell(const std::string& name, bool folder) {
    ansistring shown = utf8toansi(name);
    const size_t dot = shown.find_last_of('.');
    ansistring cell;
    if (name == "." || name == "..") {
        cell = ansistring(8, ' ') + shown + ansistring(4 - shown.size(), ' ');
    } else {
        const ansistring base = dot == ansistring::npos || dot == 0 ? shown : shown.substr(0, dot);
        const ansistring extension =
            dot == ansistring::npos || dot == 0 ? ansistring() : shown.substr(dot + 1);
        if (base.size() <= 8 && extension.size() <= 3)
            cell = base + ansistring(8 - base.size(), ' ') + "." + extension +
                   ansistring(3 - extension.size(), ' ');
        else
            cell = shown + " ";
    }
    cell += folder ? "<DIR>" : "     ";
    cell += ' ';
    cell.resize((cell.size() + 17) / 18 * 18, ' ');
    return cell;
}

} // namespace

std::vector<ansistring> fileslisting(const std::string& folder, const ansistring* pattern) {
    const std::string where = folder.empty() ? "." : folder;
    std::vector<std::pair<std::string, bool>> entries; // name, folder
    std::error_code failed;
    if (!pattern) {
        std::filesystem::directory_iterator listed(where, failed);
        if (failed)
            throw gwerror(failed == std::errc::no_such_file_or_directory ||
                                  failed == std::errc::not_a_directory
                              ? 76
                              : 75);
        entries = {{".", true}, {"..", true}};
        for (const auto& entry : listed) {
            const std::string name = entry.path().filename().string();
            if (name[0] != '.')
                entries.emplace_back(name, entry.is_directory(failed));
        }
        std::sort(entries.begin() + 2, entries.end());
    } else {
        for (const std::string& path : matchingfiles(folder, *pattern))
            entries.emplace_back(std::filesystem::path(path).filename().string(), false);
        std::sort(entries.begin(), entries.end());
    }
    std::vector<ansistring> lines;
    const std::filesystem::path shown = folder.empty()
                                            ? std::filesystem::current_path(failed)
                                            : std::filesystem::weakly_canonical(folder, failed);
    std::string path = shown.string();
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    lines.push_back(utf8toansi(path));
    if (entries.empty())
        return lines;
    ansistring row;
    for (const auto& [name, isfolder] : entries) {
        const ansistring cell = filescell(name, isfolder);
        if (!row.empty() && row.size() + cell.size() > 72) {
            lines.push_back(row);
            row.clear();
        }
        row += cell;
    }
    lines.push_back(row);
    struct statvfs space {};
    const unsigned long long free =
        ::statvfs(where.c_str(), &space) == 0
            ? static_cast<unsigned long long>(space.f_bavail) * space.f_frsize
            : 0;
    lines.push_back(" " + std::to_string(free) + " Bytes free");
    return lines;
}

} // namespace zov::basic
