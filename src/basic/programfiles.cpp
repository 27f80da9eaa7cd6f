#include "basic/programfiles.h"

#include "basic/basic.h"
#include "basic/filenames.h"
#include "basic/files.h"
#include "runtime/atomicfile.h"
#include "runtime/cp1250.h"
#include "runtime/regularfile.h"

namespace zov::basic {

namespace {

constexpr int directstatementinfile = 66;

// ".BAS" added when the last part has no extension.
ansistring programfilename(const ansistring& name) {
    const size_t part = name.find_last_of("/\\:");
    const size_t start = part == ansistring::npos ? 0 : part + 1;
    if (name.find('.', start) == ansistring::npos)
        return name + ".BAS";
    return name;
}

} // namespace

std::string programpath(const std::string& folder, const ansistring& name) {
    return resolvefilename(folder, programfilename(name));
}

std::vector<std::pair<int, ansistring>> readprogramfile(const std::string& path) {
    const filereading read = readregularfile(path, maxsourcebytes + 1);
    if (read.fault != filefault::none) {
        const bool missing = read.fault == filefault::missing || read.fault == filefault::folder ||
                             read.fault == filefault::notregular;
        throw gwerror(missing ? gwerrornumber::filenotfound : openerror(read.cause));
    }
    try {
        return readsourcelines(read.bytes);
    } catch (const basicerror& e) {
        if (e.kind() == failure::nolinenumber)
            throw gwerror(directstatementinfile);
        throw;
    }
}

void writeprogramfile(const std::string& path, const std::vector<ansistring>& listing) {
    std::string text;
    for (const ansistring& line : listing)
        text += ansitoutf8(line) + "\n";
    try {
        writefileatomically(path, text);
    } catch (const writeerror& e) {
        throw gwerror(e.cause != 0 ? openerror(e.cause) : gwerrornumber::pathfileaccesserror);
    }
}

} // namespace zov::basic
