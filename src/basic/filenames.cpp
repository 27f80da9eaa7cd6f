#include "basic/filenames.h"

#include "basic/files.h"
#include "runtime/cp1250.h"

#include <cerrno>
#include <dirent.h>
#include <memory>
#include <string_view>
#include <utility>

namespace zov::basic {

namespace {

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool sameignoringcase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The entry of `folder` named `part` but for case, or `part` itself when there is none.
std::string findentry(const std::string& folder, const std::string& part) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                            ::closedir);
    if (!dir)
        return part;
    while (const dirent* entry = ::readdir(dir.get()))
        if (sameignoringcase(entry->d_name, part))
            return entry->d_name;
    return part;
}

std::string joined(const std::string& folder, const std::string& part) {
    if (folder.empty())
        return part;
    if (folder.back() == '/')
        return folder + part;
    return folder + "/" + part;
}

bool confined = false;

} // namespace

void confinefilenames(bool on) {
    confined = on;
}

std::string resolvefilename(const std::string& basefolder, const ansistring& name) {
    if (name.empty())
        throw gwerror(gwerrornumber::badfilenumber);
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == '*' || c == '?')
            throw gwerror(gwerrornumber::badfilename);
    ansistring text = name;
    const bool drive = text.size() >= 2 && text[1] == ':' &&
                       ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
    if (drive)
        text.erase(0, 2);
    else if (text.find(':') != ansistring::npos)
        throw gwerror(gwerrornumber::deviceunavailable);
    if (text.empty())
        throw gwerror(gwerrornumber::badfilename);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    const std::string relative = ansitoutf8(text);
    if (confined && (relative.front() == '/' || relative == ".." ||
                     relative.rfind("../", 0) == 0 || relative.find("/..") != std::string::npos))
        throw gwerror(gwerrornumber::badfilename);

    const bool absolute = relative.front() == '/';
    const std::string start = absolute ? std::string("/") : basefolder;
    const std::string aswritten = joined(start, absolute ? relative.substr(1) : relative);
    if (exists(aswritten))
        return aswritten;

    std::string path = start;
    std::string_view rest(relative);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string part(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty())
            continue;
        const std::string exact = joined(path, part);
        path = exists(exact) || part == "." || part == ".." ? exact
                                                            : joined(path, findentry(path, part));
    }
    if (!relative.empty() && relative.back() == '/')
        path += '/';
    return path;
}

namespace {

// One part of a DOS name against one part of a mask, ASCII letters in either case.
bool matchespart(std::string_view name, std::string_view mask) {
    if (mask.empty())
        return name.empty();
    if (mask.front() == '*')
        return matchespart(name, mask.substr(1)) ||
               (!name.empty() && matchespart(name.substr(1), mask));
    if (name.empty())
        return false;
    if (mask.front() != '?' && !sameignoringcase(name.substr(0, 1), mask.substr(0, 1)))
        return false;
    return matchespart(name.substr(1), mask.substr(1));
}

std::pair<std::string_view, std::string_view> splitextension(std::string_view name) {
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos)
        return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

} // namespace

bool haswildcard(const ansistring& name) {
    const std::size_t cut = name.find_last_of("/\\:");
    return name.find_first_of("*?", cut == ansistring::npos ? 0 : cut + 1) != ansistring::npos;
}

std::vector<std::string> matchingfiles(const std::string& basefolder, const ansistring& pattern) {
    const std::size_t cut = pattern.find_last_of("/\\:");
    const ansistring folderpart =
        cut == ansistring::npos ? ansistring() : pattern.substr(0, cut + 1);
    const std::string mask = ansitoutf8(pattern.substr(cut == ansistring::npos ? 0 : cut + 1));
    // The folder part alone: "A:" or "" stand for the base folder.
    std::string folder = basefolder;
    if (!folderpart.empty() && folderpart.back() != ':')
        folder = resolvefilename(basefolder, folderpart);
    else if (folderpart.find(':') != ansistring::npos && folderpart.size() != 2)
        throw gwerror(gwerrornumber::deviceunavailable);

    std::vector<std::string> paths;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                            ::closedir);
    if (!dir)
        throw gwerror(errno == ENOENT || errno == ENOTDIR ? gwerrornumber::pathnotfound
                                                          : gwerrornumber::pathfileaccesserror);
    const auto [trunkmask, extensionmask] = splitextension(mask);
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name.front() == '.')
            continue;
        const auto [trunk, extension] = splitextension(name);
        if (!matchespart(trunk, trunkmask) || !matchespart(extension, extensionmask))
            continue;
        const std::string path = joined(folder, std::string(name));
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            paths.push_back(path);
    }
    return paths;
}

bool parentfolderexists(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return true;
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isreadonly(const struct stat& info) {
    return (info.st_mode & 0222) == 0;
}

int openerror(int errnumber) {
    switch (errnumber) {
    case ENOENT:
    case ENOTDIR:
        return gwerrornumber::pathnotfound;
    case ENAMETOOLONG:
        return gwerrornumber::badfilename;
    case ENOSPC:
    case EDQUOT:
        return gwerrornumber::diskfull;
    case EMFILE:
    case ENFILE:
        return gwerrornumber::toomanyfiles;
    default:
        return gwerrornumber::pathfileaccesserror;
    }
}

} // namespace zov::basic
