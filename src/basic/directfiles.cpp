// The direct mode's file commands: SAVE, LOAD, MERGE and FILES. Programs are plain text in UTF-8,
// one line as LIST writes it on each; file names are taken as OPEN takes them (filenames.h), from
// the current folder, with ".BAS" added to a name that has no extension.
#include "basic/directmode.h"
#include "basic/errors.h"
#include "basic/filenames.h"
#include "basic/numbers.h"
#include "runtime/atomicfile.h"
#include "runtime/cp1250.h"
#include "runtime/regularfile.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace zov::basic {
namespace {

constexpr int syntaxerror = 2, filenotfound = 53, directstatementinfile = 66;

// `"NAME"` with an optional `,X` after it: the name and the letter X (upper case, 0 for none).
// False when the text is not of that form.
bool readfilename(const ansistring& text, ansistring& name, char& option) {
    size_t p = text.find_first_not_of(' ');
    if (p == ansistring::npos || text[p] != '"')
        return false;
    const size_t close = text.find('"', p + 1);
    name = text.substr(p + 1, close == ansistring::npos ? ansistring::npos : close - p - 1);
    option = 0;
    if (close == ansistring::npos)
        return true;
    p = text.find_first_not_of(' ', close + 1);
    if (p == ansistring::npos)
        return true;
    if (text[p] != ',')
        return false;
    p = text.find_first_not_of(' ', p + 1);
    if (p == ansistring::npos)
        return false;
    option = static_cast<char>(text[p] >= 'a' && text[p] <= 'z' ? text[p] - 32 : text[p]);
    return text.find_first_not_of(' ', p + 1) == ansistring::npos;
}

// The error of a file name that is not in quotes: a variable's name is a number (Type mismatch).
int namefailure(const ansistring& text) {
    const size_t p = text.find_first_not_of(' ');
    const bool variable = p != ansistring::npos && ((text[p] >= 'A' && text[p] <= 'Z') ||
                                                    (text[p] >= 'a' && text[p] <= 'z'));
    return variable ? 13 : syntaxerror;
}

// A program's file name: ".BAS" added when the last part has no extension.
ansistring programfilename(const ansistring& name) {
    const size_t part = name.find_last_of("/\\:");
    const size_t start = part == ansistring::npos ? 0 : part + 1;
    if (name.find('.', start) == ansistring::npos)
        return name + ".BAS";
    return name;
}

// The path of a program's file, or 0 and the GW-BASIC error number.
int programpath(const ansistring& name, std::string& path) {
    try {
        path = resolvefilename({}, programfilename(name));
        return 0;
    } catch (const gwerror& e) {
        return e.number();
    }
}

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

void directsession::save(const ansistring& arguments) {
    ansistring name;
    char option = 0;
    if (!readfilename(arguments, name, option) || (option != 0 && option != 'A')) {
        failwith(namefailure(arguments));
        return;
    }
    std::string path;
    if (const int failed = programpath(name, path)) {
        failwith(failed);
        return;
    }
    savefile(path);
}

bool directsession::savefile(const std::string& path) {
    std::string text;
    for (const ansistring& line : store_.listing())
        text += ansitoutf8(line) + "\n";
    try {
        writefileatomically(path, text);
    } catch (const writeerror& e) {
        failwith(e.cause != 0 ? openerror(e.cause) : 75);
        return false;
    }
    filename_ = path;
    changed_ = false;
    return true;
}

bool directsession::load(const ansistring& arguments, bool merge) {
    ansistring name;
    char option = 0;
    if (!readfilename(arguments, name, option) || (merge && option != 0) ||
        (option != 0 && option != 'R')) {
        failwith(namefailure(arguments));
        return false;
    }
    std::string path;
    if (const int failed = programpath(name, path)) {
        failwith(failed);
        return false;
    }
    if (!readprogram(path, merge))
        return false;
    if (option == 'R')
        run({});
    return true;
}

bool directsession::openfile(const std::string& path) {
    return readprogram(path, false);
}

bool directsession::readprogram(const std::string& path, bool merge) {
    const filereading read = readregularfile(path, maxsourcebytes + 1);
    if (read.fault != filefault::none) {
        const bool missing = read.fault == filefault::missing || read.fault == filefault::folder ||
                             read.fault == filefault::notregular;
        failwith(missing ? filenotfound : openerror(read.cause));
        return false;
    }
    std::vector<std::pair<int, ansistring>> lines;
    try {
        lines = readsourcelines(read.bytes);
    } catch (const basicerror& e) {
        if (e.kind() == failure::nolinenumber)
            failwith(directstatementinfile);
        else
            sessionline(utf8toansi(e.what()));
        return false;
    }
    if (!merge)
        store_.clear();
    for (const auto& [number, text] : lines) {
        if (text.find_first_not_of(' ') == ansistring::npos)
            store_.removeline(number);
        else
            store_.setline(number, text);
    }
    programchanged();
    if (!merge) {
        machine_.clear(); // LOAD closes the files too
        filename_ = path;
        changed_ = false;
    }
    return true;
}

void directsession::files(const ansistring& arguments) {
    ansistring pattern;
    char option = 0;
    const bool all = arguments.find_first_not_of(' ') == ansistring::npos;
    if (!all && (!readfilename(arguments, pattern, option) || option != 0)) {
        failwith(syntaxerror);
        return;
    }
    std::error_code failed;
    const std::filesystem::path folder = std::filesystem::current_path(failed);
    sessionline(utf8toansi(folder.string()));
    std::vector<std::pair<std::string, bool>> entries; // name, folder
    try {
        if (all) {
            entries = {{".", true}, {"..", true}};
            for (const auto& entry : std::filesystem::directory_iterator(".", failed)) {
                const std::string name = entry.path().filename().string();
                if (name[0] != '.')
                    entries.emplace_back(name, entry.is_directory(failed));
            }
            std::sort(entries.begin() + 2, entries.end());
        } else {
            for (const std::string& path : matchingfiles({}, pattern))
                entries.emplace_back(std::filesystem::path(path).filename().string(), false);
            std::sort(entries.begin(), entries.end());
        }
    } catch (const gwerror& e) {
        failwith(e.number());
        return;
    }
    if (entries.empty()) {
        failwith(filenotfound);
        return;
    }
    ansistring row;
    for (const auto& [name, isfolder] : entries) {
        const ansistring cell = filescell(name, isfolder);
        if (!row.empty() && row.size() + cell.size() > 72) {
            sessionline(row);
            row.clear();
        }
        row += cell;
    }
    sessionline(row);
    struct statvfs space {};
    const unsigned long long free =
        ::statvfs(".", &space) == 0
            ? static_cast<unsigned long long>(space.f_bavail) * space.f_frsize
            : 0;
    sessionline(" " + std::to_string(free) + " Bytes free");
}

} // namespace zov::basic
