// GW-BASIC's commands in a program line, which act on the program in memory: RUN, CHAIN (with
// the variables COMMON names), CLEAR, NEW, LIST, LOAD, MERGE, SAVE, DELETE, RENUM; EDIT, AUTO and
// SYSTEM, which end the run and leave the rest to the direct mode; and ENVIRON. A program put in
// memory by a run (RUN "file", CHAIN, LOAD ...) is read as GW-BASIC reads lines: each when it
// runs.
#include "basic/filenames.h"
#include "basic/machine.h"
#include "basic/programfiles.h"
#include "runtime/atomicfile.h"
#include "runtime/stack.h"

#include <algorithm>

namespace zov::basic::running {

template <bool classic> environmenttable& machine<classic>::environment() {
    if (!environment_)
        environment_ = std::make_unique<environmenttable>();
    return *environment_;
}

template <bool classic>
void machine<classic>::clearvariables(const std::vector<std::string>* keep) {
    const auto kept = [keep](const std::string& name) {
        return keep && std::find(keep->begin(), keep->end(), name) != keep->end();
    };
    for (size_t i = 0; i < numvars_.size(); ++i) {
        if (kept(program_->numvarnames[i]))
            continue;
        if constexpr (classic)
            numvars_[i] = tokind(kindofvar(static_cast<int>(i)), gwnumber());
        else
            numvars_[i] = 0.0;
    }
    for (size_t i = 0; i < textvars_.size(); ++i) {
        if (kept(program_->textvarnames[i]))
            continue;
        textbytes_ -= textvars_[i].size();
        textvars_[i].clear();
    }
    for (size_t i = 0; i < numarrays_.size(); ++i) {
        if (kept(program_->numarraynames[i] + "()"))
            continue;
        totalelements_ -= numarrays_[i].values.size();
        numarrays_[i] = numarray{};
    }
    for (size_t i = 0; i < textarrays_.size(); ++i) {
        if (kept(program_->textarraynames[i] + "()"))
            continue;
        totalelements_ -= textarrays_[i].values.size();
        for (const ansistring& value : textarrays_[i].values)
            textbytes_ -= value.size();
        textarrays_[i] = textarray{};
    }
    // Variables of programs before this one, parked by name, go too.
    for (auto& [name, value] : parkedtext_)
        textbytes_ -= value.size();
    for (auto& [name, a] : parkednumarrays_)
        totalelements_ -= a.values.size();
    for (auto& [name, a] : parkedtextarrays_) {
        totalelements_ -= a.values.size();
        for (const ansistring& value : a.values)
            textbytes_ -= value.size();
    }
    parkednum_.clear();
    parkedtext_.clear();
    parkednumarrays_.clear();
    parkedtextarrays_.clear();
}

template <bool classic> void machine<classic>::clearstate() {
    fors_.clear();
    fields_.clear();
    datanext_ = 0;
    handler_ = -1;
    inhandler_ = false;
    errornumber_ = errorline_ = 0;
    random_.clear();
    play_ = playsettings{};
    activefunctions_.assign(program_->functionnames.size(), -1);
}

template <bool classic> void machine<classic>::clearstatement(const statement& s) {
    const auto given = [&](size_t i) {
        return i < s.exprs.size() && !(s.exprs[i].kind == op::fail && s.exprs[i].slot == -1);
    };
    if constexpr (classic) {
        // The sizes of GW-BASIC's memory are checked as it checks them, and change nothing.
        if (given(0) && cint(number(s.exprs[0])) < 0)
            raise(failure::illegalfunctioncall);
        if (given(1)) {
            const long memory = cintunsigned(number(s.exprs[1]));
            if (memory == 0)
                raise(failure::illegalfunctioncall);
            if (memory > 65534)
                raise(failure::outofmemory);
        }
        if (given(2) && cintunsigned(number(s.exprs[2])) == 0)
            raise(failure::illegalfunctioncall);
    }
    clearvariables(nullptr);
    clearstate();
}

template <bool classic> linestore machine<classic>::lines() const {
    linestore store;
    for (const auto& [number, text] : program_->lines)
        store.setline(number, text);
    return store;
}

template <bool classic> loadedprogram machine<classic>::programof(const linestore& store) const {
    return loadclassiclines(store.numbered());
}

template <bool classic> loadedprogram machine<classic>::readprogram(const ansistring& name) const {
    linestore store;
    store.applylines(readprogramfile(programpath(files_.folder(), name)));
    return programof(store);
}

template <bool classic> void machine<classic>::switchto(loadedprogram next, int from) {
    retired_ = std::move(owned_);
    owned_ = std::move(next);
    replaced_ = owned_;
    bind(*owned_, *options_);
    fors_.clear();
    gosubs_.clear();
    clearstack();
    resumeat_ = -1;
    jumpedinto_ = false;
    pc_ = from;
}

template <bool classic> void machine<classic>::endwith(loadedprogram next) {
    retired_ = std::move(owned_);
    owned_ = next;
    replaced_ = std::move(next);
}

// RUN [line], RUN "file" [,R]: everything forgotten, the files closed (not with ",R").
template <bool classic> void machine<classic>::runstatement(const statement& s) {
    if (!s.exprs.empty()) {
        loadedprogram next = readprogram(text(s.exprs[0]));
        clearvariables(nullptr);
        clearstate();
        if (s.slot != 1)
            files_.closeall();
        switchto(std::move(next), 0);
        return;
    }
    clearvariables(nullptr);
    clearstate();
    files_.closeall();
    gosubs_.clear();
    clearstack();
    if (s.targetline >= 0 && s.jumpto < 0)
        raise(failure::undefinedline);
    pc_ = s.targetline >= 0 ? s.jumpto : 0;
    jumpedinto_ = false;
}

// CHAIN [MERGE] "file" [, [line] [, ALL] [, DELETE range]]: the variables COMMON names (or with
// ALL every one) and the open files go on to the next program.
template <bool classic> void machine<classic>::chain(const statement& s) {
    const ansistring name = text(s.exprs[0]);
    long line = -1;
    if (s.exprs.size() > 1) {
        if constexpr (classic)
            line = cintunsigned(number(s.exprs[1]));
        else
            line = wholeof(number(s.exprs[1]));
    }
    linestore store = lines();
    if ((s.slot & chaindelete) && !store.hasline(s.targetlines[1]))
        raise(failure::illegalfunctioncall);
    // The program in memory makes room before the next one is read, as in GW-BASIC: a file that
    // cannot be read is an error with no handler any more.
    if (!(s.slot & chainall))
        clearvariables(&program_->commons);
    clearstate();
    loadedprogram next;
    if (s.slot & chainmerge) {
        if (s.slot & chaindelete)
            for (const int number : store.numbers({s.targetlines[0], s.targetlines[1]}))
                store.removeline(number);
        store.applylines(readprogramfile(programpath(files_.folder(), name)));
        next = programof(store);
    } else {
        next = readprogram(name);
    }
    int from = 0;
    if (line >= 0) {
        from = statementofline(*next, static_cast<int>(line));
        if (from < 0)
            raise(failure::illegalfunctioncall);
    }
    switchto(std::move(next), from);
}

template <bool classic> void machine<classic>::list(const statement& s) {
    const linerange range{s.targetlines[0], s.targetlines[1]};
    const std::vector<ansistring> listing = lines().listing(range);
    if (!s.exprs.empty()) {
        std::string bytes;
        for (const ansistring& line : listing)
            bytes += line + filelineend;
        const std::string path = resolvefilename(files_.folder(), text(s.exprs[0]));
        try {
            writefileatomically(path, bytes);
        } catch (const writeerror& e) {
            raisenumber(e.cause != 0 ? openerror(e.cause) : gwerrornumber::pathfileaccesserror);
        }
        return;
    }
    for (const ansistring& line : listing)
        commandline(line);
}

template <bool classic> bool machine<classic>::command(const statement& s) {
    switch (s.kind) {
    case st::load: {
        loadedprogram next = readprogram(text(s.exprs[0]));
        clearvariables(nullptr);
        clearstate();
        tracing_ = false;
        if (s.slot == 1) {
            switchto(std::move(next), 0);
            return true;
        }
        files_.closeall();
        endwith(std::move(next));
        return false;
    }
    case st::merge: {
        linestore store = lines();
        store.applylines(readprogramfile(programpath(files_.folder(), text(s.exprs[0]))));
        endwith(programof(store));
        return false;
    }
    case st::save: {
        writeprogramfile(programpath(files_.folder(), text(s.exprs[0])), lines().listing());
        // ",A" writes text and goes back to the direct mode; here every SAVE writes text.
        return s.slot != 1;
    }
    case st::deletelines: {
        linestore store = lines();
        const std::vector<int> numbers = store.numbers({s.targetlines[0], s.targetlines[1]});
        if (numbers.empty() ||
            (s.targetlines[0] == s.targetlines[1] && !store.hasline(s.targetlines[0])))
            raise(failure::illegalfunctioncall);
        for (const int number : numbers)
            store.removeline(number);
        clearvariables(nullptr);
        clearstate();
        endwith(programof(store));
        return false;
    }
    case st::renum: {
        linestore store = lines();
        const int step = s.targetlines[2] < 0 ? 10 : s.targetlines[2];
        std::vector<std::string> undefined;
        if (!store.renumber(s.targetlines[0] < 0 ? 10 : s.targetlines[0],
                            s.targetlines[1] < 0 ? 0 : s.targetlines[1], step, undefined))
            raise(failure::illegalfunctioncall);
        for (const std::string& message : undefined)
            commandline(message);
        endwith(programof(store));
        return false;
    }
    default: // NEW
        clearvariables(nullptr);
        clearstate();
        tracing_ = false;
        endwith(programof(linestore()));
        return false;
    }
}

// The members of this file, made for both dialects.
#define ZOV_MEMBERS(classic)                                                                       \
    template environmenttable& machine<classic>::environment();                                    \
    template void machine<classic>::clearvariables(const std::vector<std::string>*);               \
    template void machine<classic>::clearstate();                                                  \
    template void machine<classic>::clearstatement(const statement&);                              \
    template linestore machine<classic>::lines() const;                                            \
    template loadedprogram machine<classic>::programof(const linestore&) const;                    \
    template loadedprogram machine<classic>::readprogram(const ansistring&) const;                 \
    template void machine<classic>::switchto(loadedprogram, int);                                  \
    template void machine<classic>::endwith(loadedprogram);                                        \
    template void machine<classic>::runstatement(const statement&);                                \
    template void machine<classic>::chain(const statement&);                                       \
    template void machine<classic>::list(const statement&);                                        \
    template bool machine<classic>::command(const statement&);
ZOV_MEMBERS(true)
ZOV_MEMBERS(false)

} // namespace zov::basic::running
