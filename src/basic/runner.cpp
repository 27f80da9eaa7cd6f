// The runner: the loaded statements executed one after another on the terminal's runtime, by the
// machine of machine.h; this file holds its loop, its binding to a program, the dispatch of each
// statement to the part of the language that carries it out, and the entry points of basic.h.
#include "basic/machine.h"
#include "runtime/host.h"
#include "runtime/screen.h"
#include "runtime/services.h"
#include "runtime/stack.h"
#include "speech/speaking.h"

#include <algorithm>

namespace zov::basic {

namespace running {

namespace {

template <typename value>
void park(const std::vector<std::string>& names, std::vector<value>& slots,
          std::map<std::string, value>& parked) {
    for (size_t i = 0; i < slots.size() && i < names.size(); ++i)
        parked[names[i]] = std::move(slots[i]);
    slots.clear();
}
template <typename value, typename initial>
void unpark(const std::vector<std::string>& names, std::vector<value>& slots,
            std::map<std::string, value>& parked, initial&& make) {
    slots.clear();
    for (size_t i = 0; i < names.size(); ++i) {
        const auto found = parked.find(names[i]);
        if (found == parked.end()) {
            slots.push_back(make(i));
        } else {
            slots.push_back(std::move(found->second));
            parked.erase(found);
        }
    }
}

} // namespace

template <bool classic>
void machine<classic>::bind(const program& loaded, const runoptions& options) {
    options_ = &options;
    const program* before = program_;
    program_ = &loaded;
    statements_ = &loaded.statements;
    static const std::vector<std::string> none;
    std::vector<std::string> numnames = before ? before->numvarnames : none;
    park(before ? before->numvarnames : none, numvars_, parkednum_);
    park(before ? before->textvarnames : none, textvars_, parkedtext_);
    park(before ? before->numarraynames : none, numarrays_, parkednumarrays_);
    park(before ? before->textarraynames : none, textarrays_, parkedtextarrays_);
    unpark(loaded.numvarnames, numvars_, parkednum_, [&](size_t slot) {
        if constexpr (classic)
            return tokind(loaded.numkinds[slot], gwnumber());
        else
            return zero();
    });
    unpark(loaded.textvarnames, textvars_, parkedtext_, [](size_t) { return ansistring(); });
    unpark(loaded.numarraynames, numarrays_, parkednumarrays_, [](size_t) { return numarray(); });
    unpark(loaded.textarraynames, textarrays_, parkedtextarrays_,
           [](size_t) { return textarray(); });
    // Functions that a DEF FN of the program before defined stay defined by the same line's.
    std::vector<int> active(loaded.functionnames.size(), -1);
    for (size_t name = 0; before && name < activefunctions_.size(); ++name) {
        if (activefunctions_[name] < 0)
            continue;
        const userfunction& old = before->functions[static_cast<size_t>(activefunctions_[name])];
        for (size_t i = 0; i < loaded.functions.size(); ++i) {
            const userfunction& candidate = loaded.functions[i];
            if (candidate.line == old.line &&
                loaded.functionnames[static_cast<size_t>(candidate.name)] ==
                    before->functionnames[name])
                active[static_cast<size_t>(candidate.name)] = static_cast<int>(i);
        }
    }
    activefunctions_ = std::move(active);
    // Open FOR loops name their variable by slot.
    for (forframe& frame : fors_) {
        const auto found = frame.slot >= 0 && static_cast<size_t>(frame.slot) < numnames.size()
                               ? std::find(loaded.numvarnames.begin(), loaded.numvarnames.end(),
                                           numnames[static_cast<size_t>(frame.slot)])
                               : loaded.numvarnames.end();
        frame.slot = found == loaded.numvarnames.end()
                         ? -1
                         : static_cast<int>(found - loaded.numvarnames.begin());
    }
}

template <bool classic> void machine<classic>::run(int from, bool kept) {
    pc_ = from;
    resumeat_ = -1;
    breakrequested = false;
    if (!kept)
        clearstack();
    replaced_ = nullptr;
    request_ = {};
    const long long limit = options_->statementlimit;
    long long counted = 0;
    try {
        for (;;) {
            try {
                // A program may put another in its place (RUN "file", CHAIN): its length is
                // read at every statement.
                while (pc_ < static_cast<int>(statements_->size())) {
                    current_ = pc_;
                    const statement& s = (*statements_)[static_cast<size_t>(pc_++)];
                    if (breakrequested.load(std::memory_order_relaxed)) {
                        resumeat_ = current_;
                        raise(failure::breakin);
                    }
                    deliverwhendue(deliveryintervalms);
                    if (++counted > limit && limit > 0)
                        raise(failure::statementlimit);
                    const bool jumpedinto = jumpedinto_;
                    jumpedinto_ = false;
                    if (tracing_ && s.line != directline && !jumpedinto &&
                        (current_ == 0 ||
                         (*statements_)[static_cast<size_t>(current_ - 1)].line != s.line))
                        classicwrite("[" + std::to_string(s.line) + "]");
                    if (!execute(s))
                        break;
                }
                if (inhandler_)
                    raisenumber(19); // No RESUME
                break;
            } catch (const runfailure& f) {
                if (!trap(f))
                    throw;
            } catch (const gwerror& e) {
                const runfailure f{failureoferror(e.number()), e.number()};
                if (!trap(f))
                    throw f;
            }
        }
        if (options_->statementsrun)
            *options_->statementsrun = counted;
        if (endedinprogram(kept))
            files_.closeall();
    } catch (const runfailure& f) {
        ending(kept);
        const int line = (*statements_)[static_cast<size_t>(current_)].line;
        noteerror(f.number, line);
        throw basicerror(f.kind, line, message(f, line), f.number);
    } catch (const gwerror& e) {
        ending(kept);
        const runfailure f{failureoferror(e.number()), e.number()};
        const int line = (*statements_)[static_cast<size_t>(current_)].line;
        noteerror(f.number, line);
        throw basicerror(f.kind, line, message(f, line), f.number);
    } catch (const basicerror&) {
        ending(kept);
        throw;
    } catch (const zov::error& e) {
        // A failure of the runtime's services (a wave missing from the sound bank): its own
        // message, with the line.
        ending(kept);
        const int line = (*statements_)[static_cast<size_t>(current_)].line;
        throw basicerror(failure::illegalfunctioncall, line,
                         failuremessage(failure::illegalfunctioncall, line, e.what()), 5);
    } catch (...) {
        ending(kept);
        throw;
    }
    if (endedinprogram(kept)) {
        clearstack();
        fors_.clear();
        gosubs_.clear();
    }
}

template <bool classic> void machine<classic>::forget() {
    program_ = nullptr;
    numvars_.clear();
    textvars_.clear();
    numarrays_.clear();
    textarrays_.clear();
    parkednum_.clear();
    parkedtext_.clear();
    parkednumarrays_.clear();
    parkedtextarrays_.clear();
    fors_.clear();
    gosubs_.clear();
    clearstack();
    datanext_ = 0;
    totalelements_ = 0;
    textbytes_ = 0;
    functiondepth_ = 0;
    handler_ = -1;
    inhandler_ = false;
    errornumber_ = errorline_ = errorstatement_ = 0;
    resumeat_ = -1;
    fields_.clear();
}

template <bool classic> void machine<classic>::ending(bool kept) {
    if (kept)
        return;
    clearstack();
    try {
        files_.closeall();
    } catch (const gwerror&) {
    }
}

template <bool classic> bool machine<classic>::execute(const statement& s) {
    switch (s.kind) {
    case st::letnum:
        assign(s.vars[0], number(s.exprs[0]));
        return true;
    case st::lettext:
        assign(s.vars[0], text(s.exprs[0]));
        return true;
    case st::print:
        print(s);
        return true;
    case st::input:
        if constexpr (classic)
            classicinput(s);
        else
            terminalinput(s);
        return true;
    case st::jump:
        jump(s.jumpto);
        return true;
    case st::gosub:
        gosub(s.jumpto);
        return true;
    case st::ret:
        returnstatement();
        return true;
    case st::ongoto:
    case st::ongosub:
        ongo(s);
        return true;
    case st::iffalse:
        if (!istrue(number(s.exprs[0])))
            pc_ = s.jumpto;
        return true;
    case st::forloop:
        forloop(s);
        return true;
    case st::next:
        next(s);
        return true;
    case st::whileloop:
        if (!istrue(number(s.exprs[0]))) {
            if (s.jumpto < 0)
                raise(failure::whilewithoutwend);
            pc_ = s.jumpto;
        }
        return true;
    case st::wend:
        if (s.jumpto < 0)
            raise(failure::wendwithoutwhile);
        pc_ = s.jumpto;
        jumpedinto_ = true;
        return true;
    case st::dim:
        dim(s);
        return true;
    case st::read:
        read(s);
        return true;
    case st::restore:
        if (s.jumpto == -2)
            raise(failure::undefinedline);
        datanext_ = s.jumpto < 0 ? 0 : static_cast<size_t>(s.jumpto);
        return true;
    case st::end:
        files_.closeall();
        return false;
    case st::stop:
        resumeat_ = pc_;
        raise(failure::breakin);
    case st::trace:
        tracing_ = s.slot != 0;
        return true;
    case st::randomize:
        randomizestatement(s);
        return true;
    case st::cls:
        blankscreen();
        return true;
    case st::sound:
        sound(s);
        return true;
    case st::beep:
        beep();
        return true;
    case st::click:
        click(doubleof(number(s.exprs[0])));
        return true;
    case st::say:
        speaktext(istext(s.exprs[0].kind) ? text(s.exprs[0]) : numbertextof(number(s.exprs[0])));
        return true;
    case st::sleep:
        sleep(doubleof(number(s.exprs[0])));
        return true;
    case st::swap:
        swap(s);
        return true;
    case st::erase:
        erase(s);
        return true;
    case st::midassign:
        midassign(s);
        return true;
    case st::onerror:
        onerror(s);
        return true;
    case st::resume:
        resume(s);
        return true;
    case st::error:
        errorstatement(s);
    case st::lineinput:
        lineinput(s);
        return true;
    case st::write:
        classicwrite(writeitems(s.exprs, 0));
        newline();
        return true;
    case st::writefile:
        writefile(s);
        return true;
    case st::locate:
        locate(s);
        return true;
    case st::printusing:
        printusingstatement(s, -1);
        return true;
    case st::printusingfile:
        printusingstatement(s, static_cast<int>(wholeof(number(s.exprs[0]))));
        return true;
    case st::open:
        open(s);
        return true;
    case st::close:
        close(s);
        return true;
    case st::printfile:
        printfile(s);
        return true;
    case st::inputfile:
        inputfile(s);
        return true;
    case st::lineinputfile:
        assign(s.vars[0], files_.lineinput(static_cast<int>(wholeof(number(s.exprs[0])))));
        return true;
    case st::play:
        play(s);
        return true;
    case st::kill:
        files_.kill(text(s.exprs[0]));
        return true;
    case st::name:
        files_.rename(text(s.exprs[0]), text(s.exprs[1]));
        return true;
    case st::deffn:
        activefunctions_[static_cast<size_t>(
            program_->functions[static_cast<size_t>(s.slot)].name)] = s.slot;
        return true;
    case st::field:
        field(s);
        return true;
    case st::getrecord:
    case st::putrecord:
        record(s);
        return true;
    case st::lset:
        lset(s);
        return true;
    case st::lock:
        lock(s);
        return true;
    case st::resetfiles:
        files_.closeall();
        fields_.clear();
        return true;
    case st::folder:
        folder(s);
        return true;
    case st::files:
        files(s);
        return true;
    case st::environ:
        environment().set(text(s.exprs[0]));
        return true;
    case st::setclock:
        setclock(s);
        return true;
    case st::clear:
        clearstatement(s);
        return true;
    case st::run:
        runstatement(s);
        return true;
    case st::chain:
        chain(s);
        return true;
    case st::list:
        list(s);
        return false; // back to the direct mode
    case st::newprogram:
    case st::load:
    case st::merge:
    case st::save:
    case st::deletelines:
    case st::renum:
        return command(s);
    case st::edit:
        if (std::none_of(program_->lines.begin(), program_->lines.end(),
                         [&](const auto& line) { return line.first == s.targetline; }))
            raise(failure::undefinedline);
        request_ = {directrequest::edit, s.targetline, -1};
        return false;
    case st::autonumber:
        request_ = {directrequest::autonumber, s.targetlines[0], s.targetlines[1]};
        return false;
    case st::system:
        request_ = {directrequest::system, -1, -1};
        return false;
    case st::cont:
        raisenumber(17); // Can't continue: the program is running
    case st::fail:
        raise(static_cast<failure>(s.slot));
    case st::nothing:
        return true;
    }
    return true;
}

// The members of this file, made for both dialects.
#define ZOV_MEMBERS(classic)                                                                       \
    template void machine<classic>::bind(const program&, const runoptions&);                       \
    template void machine<classic>::run(int, bool);                                                \
    template void machine<classic>::forget();                                                      \
    template void machine<classic>::ending(bool);                                                  \
    template bool machine<classic>::execute(const statement&);
ZOV_MEMBERS(true)
ZOV_MEMBERS(false)

} // namespace running

using running::machine;

void runprogram(const program& loaded, const runoptions& options) {
    if (loaded.terminal)
        machine<false>(loaded, options).run();
    else
        machine<true>(loaded, options).run();
}

struct sessionmachine::machines {
    std::unique_ptr<machine<true>> classic;
    std::unique_ptr<machine<false>> terminal;
};

sessionmachine::sessionmachine() : machines_(std::make_unique<machines>()) {}
sessionmachine::~sessionmachine() = default;

void sessionmachine::clear() {
    // The files close before new ones can open under the same numbers.
    machines_->classic.reset();
    machines_->terminal.reset();
    clearstack();
}

void sessionmachine::forgetvariables() {
    if (machines_->classic)
        machines_->classic->forget();
    if (machines_->terminal)
        machines_->terminal->forget();
}

void sessionmachine::run(const loadedprogram& loaded, int from, const runoptions& options) {
    if (loaded->terminal) {
        machines_->classic.reset();
        if (!machines_->terminal) {
            machines_->terminal = std::make_unique<machine<false>>();
            machines_->terminal->settracing(tracing_);
        }
        machines_->terminal->bind(*loaded, options);
    } else {
        machines_->terminal.reset();
        if (!machines_->classic) {
            machines_->classic = std::make_unique<machine<true>>();
            machines_->classic->settracing(tracing_);
        }
        machines_->classic->bind(*loaded, options);
    }
    // The machine refers to the program until the next run binds another.
    running_ = loaded;
    struct traced {
        sessionmachine& session;
        ~traced() { session.tracing_ = session.tracing(); }
    } keeptrace{*this};
    if (machines_->terminal)
        machines_->terminal->run(from, true);
    else
        machines_->classic->run(from, true);
}

void sessionmachine::settracing(bool on) {
    tracing_ = on;
    if (machines_->terminal)
        machines_->terminal->settracing(on);
    if (machines_->classic)
        machines_->classic->settracing(on);
}

int sessionmachine::resumeat() const {
    if (machines_->terminal)
        return machines_->terminal->resumeat();
    return machines_->classic ? machines_->classic->resumeat() : -1;
}

void sessionmachine::noteerror(int number) {
    if (!machines_->terminal && !machines_->classic) {
        machines_->classic = std::make_unique<machine<true>>();
        machines_->classic->settracing(tracing_);
    }
    if (machines_->classic)
        machines_->classic->noteerror(number, directline);
}

int sessionmachine::laststatement() const {
    if (machines_->terminal)
        return machines_->terminal->laststatement();
    return machines_->classic ? machines_->classic->laststatement() : -1;
}

bool sessionmachine::tracing() const {
    if (machines_->terminal)
        return machines_->terminal->tracing();
    return machines_->classic ? machines_->classic->tracing() : tracing_;
}

loadedprogram sessionmachine::replacedprogram() const {
    if (machines_->terminal)
        return machines_->terminal->replacedprogram();
    return machines_->classic ? machines_->classic->replacedprogram() : nullptr;
}

directrequest sessionmachine::request() const {
    if (machines_->terminal)
        return machines_->terminal->request();
    return machines_->classic ? machines_->classic->request() : directrequest{};
}

} // namespace zov::basic
