#include "basic/environment.h"

#include "basic/numbers.h"
#include "basic/textcase.h"
#include "runtime/cp1250.h"

#include <string_view>

extern char** environ;

namespace zov::basic {

namespace {

// The name in capitals; 5 for an empty one or one that is not ASCII.
ansistring capitalname(const ansistring& name) {
    if (name.empty())
        throw gwerror(gwerrornumber::illegalfunctioncall);
    ansistring capitals;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80)
            throw gwerror(gwerrornumber::illegalfunctioncall);
        capitals += asciiupper(c);
    }
    return capitals;
}

} // namespace

environmenttable::environmenttable() {
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const size_t equals = text.find('=');
        if (equals == std::string_view::npos || equals == 0)
            continue;
        entries_.emplace_back(utf8toansi(std::string(text.substr(0, equals))),
                              utf8toansi(std::string(text.substr(equals + 1))));
    }
}

ansistring environmenttable::value(const ansistring& name) const {
    const ansistring wanted = capitalname(name);
    for (const auto& [key, value] : entries_)
        if (key == wanted)
            return value;
    return {};
}

ansistring environmenttable::entry(long index) const {
    if (index < 1 || index > 255)
        throw gwerror(gwerrornumber::illegalfunctioncall);
    if (static_cast<size_t>(index) > entries_.size())
        return {};
    const auto& [key, value] = entries_[static_cast<size_t>(index - 1)];
    return key + "=" + value;
}

void environmenttable::set(const ansistring& assignment) {
    const size_t equals = assignment.find('=');
    if (equals == ansistring::npos || equals == 0)
        throw gwerror(gwerrornumber::illegalfunctioncall);
    const ansistring name = capitalname(assignment.substr(0, equals));
    const ansistring value = assignment.substr(equals + 1);
    for (auto& [key, existing] : entries_) {
        if (key == name) {
            existing = value;
            return;
        }
    }
    entries_.emplace_back(name, value);
}

} // namespace zov::basic
