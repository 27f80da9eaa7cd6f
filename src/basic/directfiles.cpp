// The direct mode's file commands: SAVE, LOAD, MERGE and FILES. Programs are plain text in UTF-8,
// one line as LIST writes it on each; file names are taken as OPEN takes them (filenames.h), from
// the current folder, with ".BAS" added to a name that has no extension.
#include "basic/directmode.h"
#include "basic/errors.h"
#include "basic/fileslisting.h"
#include "basic/numbers.h"
#include "basic/programfiles.h"
#include "runtime/cp1250.h"

namespace zov::basic {
namespace {

constexpr int syntaxerror = 2, filenotfound = 53;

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

} // namespace

void directsession::save(const ansistring& arguments) {
    ansistring name;
    char option = 0;
    if (!readfilename(arguments, name, option) || (option != 0 && option != 'A')) {
        failwith(namefailure(arguments));
        return;
    }
    std::string path;
    try {
        path = programpath({}, name);
    } catch (const gwerror& e) {
        failwith(e.number());
        return;
    }
    savefile(path);
}

bool directsession::savefile(const std::string& path) {
    try {
        writeprogramfile(path, store_.listing());
    } catch (const gwerror& e) {
        failwith(e.number());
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
    try {
        path = programpath({}, name);
    } catch (const gwerror& e) {
        failwith(e.number());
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
    std::vector<std::pair<int, ansistring>> lines;
    try {
        lines = readprogramfile(path);
    } catch (const gwerror& e) {
        failwith(e.number());
        return false;
    } catch (const basicerror& e) {
        sessionline(utf8toansi(e.what()));
        return false;
    }
    if (!merge)
        store_.clear();
    store_.applylines(lines);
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
    std::vector<ansistring> lines;
    try {
        lines = fileslisting({}, all ? nullptr : &pattern);
    } catch (const gwerror& e) {
        failwith(e.number());
        return;
    }
    for (const ansistring& line : lines)
        sessionline(line);
    if (lines.size() == 1)
        failwith(filenotfound);
}

} // namespace zov::basic
