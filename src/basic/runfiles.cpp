// The file statements: OPEN and CLOSE; random files' FIELD, GET #, PUT #, LSET, RSET, LOCK and
// UNLOCK; CHDIR, MKDIR, RMDIR and FILES. KILL, NAME and RESET go straight to the file table
// (files.h). PRINT # and WRITE # are in runprint.cpp, INPUT # and LINE INPUT # in runinput.cpp.
//
// FIELD makes text variables views of parts of a random file's record buffer: GET gives them the
// record's bytes, LSET and RSET write into the buffer through them, and any other assignment to
// such a variable makes it an ordinary variable again, as in GW-BASIC.
#include "basic/fileslisting.h"
#include "basic/machine.h"

#include <algorithm>
#include <cmath>

namespace zov::basic::running {

template <bool classic> void machine<classic>::open(const statement& s) {
    const ansistring name = text(s.exprs[0]);
    const filemode mode = static_cast<filemode>(s.slot & 15);
    const int access = s.slot >> 4;
    if (access != 0) {
        // ACCESS must agree with the mode of a sequential file.
        const int both = openaccessread | openaccesswrite;
        if (mode == filemode::append && access == openaccesswrite)
            raisenumber(gwerrornumber::pathfileaccesserror);
        if ((mode == filemode::input && access != openaccessread) ||
            (mode == filemode::output && access != openaccesswrite) ||
            (mode == filemode::append && access != both))
            raisenumber(2);
    }
    const int length =
        s.exprs.size() > 2
            ? static_cast<int>(std::clamp<long>(wholeof(number(s.exprs[2])), -1, 65536))
            : defaultrecordlength;
    const int file = static_cast<int>(wholeof(number(s.exprs[1])));
    files_.open(name, mode, file, length, access == openaccessread);
}

template <bool classic> void machine<classic>::close(const statement& s) {
    if (s.exprs.empty()) {
        files_.closeall();
        fields_.clear();
    }
    for (const node& n : s.exprs) {
        const int file = static_cast<int>(wholeof(number(n)));
        fields_.erase(std::remove_if(fields_.begin(), fields_.end(),
                                     [file](const fieldview& v) { return v.file == file; }),
                      fields_.end());
        files_.close(file);
    }
}

template <bool classic> void machine<classic>::field(const statement& s) {
    const int file = static_cast<int>(wholeof(number(s.exprs[0])));
    std::string& buffer = files_.recordbuffer(file);
    size_t offset = 0;
    for (size_t i = 0; i < s.vars.size(); ++i) {
        const long width = wholeof(number(s.exprs[i + 1]));
        if (width < 0 || width > 255)
            raise(failure::illegalfunctioncall);
        if (offset + static_cast<size_t>(width) > buffer.size())
            raisenumber(gwerrornumber::fieldoverflow);
        const target& t = s.vars[i];
        fieldview view{file, offset, static_cast<size_t>(width), t.kind == op::strarray, {}, 0};
        ansistring* variable = nullptr;
        if (view.array) {
            textarray& a = textarrays_[static_cast<size_t>(t.slot)];
            view.element = element(a, t.slot, t.subscripts);
            view.name = program_->textarraynames[static_cast<size_t>(t.slot)];
            variable = &a.values[view.element];
        } else {
            view.name = program_->textvarnames[static_cast<size_t>(t.slot)];
            variable = &textvars_[static_cast<size_t>(t.slot)];
        }
        unfield(view.array, t.slot, view.element);
        settext(*variable, buffer.substr(offset, view.length));
        fields_.push_back(std::move(view));
        offset += static_cast<size_t>(width);
    }
}

template <bool classic> void machine<classic>::unfield(bool array, int slot, size_t element) {
    const std::vector<std::string>& names =
        array ? program_->textarraynames : program_->textvarnames;
    const std::string& name = names[static_cast<size_t>(slot)];
    fields_.erase(std::remove_if(fields_.begin(), fields_.end(),
                                 [&](const fieldview& v) {
                                     return v.array == array && v.name == name &&
                                            (!array || v.element == element);
                                 }),
                  fields_.end());
}

template <bool classic> void machine<classic>::refreshfields(int file) {
    for (const fieldview& view : fields_) {
        if (file != 0 && view.file != file)
            continue;
        if (!files_.israndom(view.file))
            continue;
        const std::string& buffer = files_.recordbuffer(view.file);
        const std::vector<std::string>& names =
            view.array ? program_->textarraynames : program_->textvarnames;
        const auto found = std::find(names.begin(), names.end(), view.name);
        if (found == names.end())
            continue; // a variable of another program of the session, parked
        const size_t slot = static_cast<size_t>(found - names.begin());
        ansistring* variable = &textvars_[slot];
        if (view.array) {
            textarray& a = textarrays_[slot];
            if (!a.made || view.element >= a.values.size())
                continue;
            variable = &a.values[view.element];
        }
        settext(*variable, buffer.substr(view.offset, view.length));
    }
}

template <bool classic> auto machine<classic>::fieldof(const target& t) -> const fieldview* {
    const bool array = t.kind == op::strarray;
    size_t at = 0;
    if (array)
        at = element(textarrays_[static_cast<size_t>(t.slot)], t.slot, t.subscripts);
    const std::string& name =
        (array ? program_->textarraynames : program_->textvarnames)[static_cast<size_t>(t.slot)];
    for (const fieldview& view : fields_)
        if (view.array == array && view.name == name && (!array || view.element == at))
            return &view;
    return nullptr;
}

template <bool classic>
void machine<classic>::fillfield(const fieldview& view, const ansistring& bytes) {
    const int file = view.file;
    files_.recordbuffer(file).replace(view.offset, view.length, bytes.substr(0, view.length));
    refreshfields(file);
}

template <bool classic> void machine<classic>::fieldwriteback(const target& t) {
    if (const fieldview* view = fieldof(t))
        fillfield(*view, textat(t));
}

template <bool classic> void machine<classic>::record(const statement& s) {
    const int file = static_cast<int>(wholeof(number(s.exprs[0])));
    long long record = -1;
    if (s.exprs.size() > 1) {
        // Record numbers go through single precision, as in GW-BASIC.
        double value = doubleof(number(s.exprs[1]));
        if constexpr (classic)
            value = tosingle(number(s.exprs[1])).value();
        value = std::nearbyint(value);
        record = value >= 1 && value <= 33554432.0 ? static_cast<long long>(value) : 0;
    }
    if (s.kind == st::getrecord) {
        files_.getrecord(file, record);
        refreshfields(file);
    } else {
        files_.putrecord(file, record);
    }
}

// LSET and RSET: the text put in the variable's bytes, left- or right-justified among blanks and
// cut to its length; a view of a record buffer writes into the buffer.
template <bool classic> void machine<classic>::lset(const statement& s) {
    const target& t = s.vars[0];
    const ansistring value = text(s.exprs[0]);
    const bool right = s.slot == 1;
    const auto justified = [&](size_t length) {
        const ansistring cut = value.substr(0, length);
        const ansistring blanks(length - cut.size(), ' ');
        return right ? blanks + cut : cut + blanks;
    };
    ansistring& variable = textat(t);
    if (const fieldview* view = fieldof(t)) {
        fillfield(*view, justified(view->length));
        return;
    }
    settext(variable, justified(variable.size()));
}

template <bool classic> void machine<classic>::lock(const statement& s) {
    const int file = static_cast<int>(wholeof(number(s.exprs[0])));
    // The records go through single precision, as in GW-BASIC; the first is 1 when only the
    // last is given.
    const auto recordof = [&](const node& n) -> long long {
        double value = doubleof(number(n));
        if constexpr (classic)
            value = tosingle(number(n)).value();
        value = std::nearbyint(value);
        return value >= -1 && value <= 33554432.0 ? static_cast<long long>(value) : -1;
    };
    long long first = 0, last = 0;
    if (s.exprs.size() > 1) {
        const bool given = !(s.exprs[1].kind == op::fail && s.exprs[1].slot == -1);
        first = given ? recordof(s.exprs[1]) : 1;
        last = s.exprs.size() > 2 ? recordof(s.exprs[2]) : first;
        if (first == 0)
            first = -1; // a record 0 is no record
        if (last == 0)
            last = -1;
    }
    if (s.slot == 1)
        files_.unlock(file, first, last);
    else
        files_.lock(file, first, last);
}

template <bool classic> void machine<classic>::folder(const statement& s) {
    const ansistring name = text(s.exprs[0]);
    if (s.slot == 0)
        files_.changefolder(name);
    else if (s.slot == 1)
        files_.makefolder(name);
    else
        files_.removefolder(name);
}

template <bool classic> void machine<classic>::files(const statement& s) {
    ansistring pattern;
    if (!s.exprs.empty()) {
        pattern = text(s.exprs[0]);
        if (pattern.empty())
            raisenumber(gwerrornumber::badfilename);
    }
    const std::vector<ansistring> lines =
        fileslisting(files_.folder(), s.exprs.empty() ? nullptr : &pattern);
    for (const ansistring& line : lines)
        commandline(line);
    if (lines.size() == 1)
        raisenumber(gwerrornumber::filenotfound);
}

// The members of this file, made for both dialects.
#define ZOV_MEMBERS(classic)                                                                       \
    template void machine<classic>::open(const statement&);                                        \
    template void machine<classic>::close(const statement&);                                       \
    template void machine<classic>::field(const statement&);                                       \
    template void machine<classic>::unfield(bool, int, size_t);                                    \
    template void machine<classic>::refreshfields(int);                                            \
    template void machine<classic>::fieldwriteback(const target&);                                 \
    template void machine<classic>::record(const statement&);                                      \
    template void machine<classic>::lset(const statement&);                                        \
    template void machine<classic>::lock(const statement&);                                        \
    template void machine<classic>::folder(const statement&);                                      \
    template void machine<classic>::files(const statement&);
ZOV_MEMBERS(true)
ZOV_MEMBERS(false)

} // namespace zov::basic::running
