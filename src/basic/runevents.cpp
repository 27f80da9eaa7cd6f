// Event trapping of the classic dialect: ON KEY(n) and ON TIMER(n) GOSUB, KEY(n) and TIMER ON,
// OFF and STOP, KEY n, "text"; the look for events before each statement, and INKEY$, from which
// a trapped key is taken away.
//
// GW-BASIC's rules: an event is looked for while it is ON or STOP; before each statement the
// trap of an event that happened while ON (or, after STOP, when ON comes again) is made as a
// GOSUB to its handler, returning to that statement. The trap stops its event until the
// handler's RETURN; OFF forgets what happened. No trap is made while an ON ERROR handler runs
// (until RESUME) or in a line typed in the direct mode.
//
// Keys come from where the terminal delivers them: in a console from standard input (a
// terminal's escape sequences for F1 to F10 and the arrows, consoleinput.h), looked at between
// statements; in the window from the key buffer (the arrows' codes, and the codes F6, F7 and F8
// give) and, for the function keys, from the key state, looked at between statements too.
#include "basic/machine.h"
#include "input/keystate.h"
#include "runtime/host.h"
#include "runtime/memory.h"
#include "runtime/services.h"

#include <algorithm>

namespace zov::basic::running {
namespace {

// The memory image's byte that keeps the window's review closed, so that Up and Down stay the
// program's keys.
constexpr std::size_t noreviewbyte = 50730;
// The window's virtual-key codes of F1 to F10.
constexpr int f1key = 112;
// How often a console's standard input is looked at for trapped keys.
constexpr long long inputlookms = 10;

} // namespace

template <bool classic> void machine<classic>::onevent(const statement& s) {
    if (s.targetline > 0 && s.jumpto < 0)
        raise(failure::undefinedline);
    const int handler = s.targetline > 0 ? s.jumpto : -1;
    if (s.slot == 0) {
        // The seconds, any number above 0 (GW-BASIC's manual says 1 to 86400).
        const double seconds = doubleof(number(s.exprs[0]));
        if (!(seconds > 0))
            raise(failure::illegalfunctioncall);
        timerperiodms_ = static_cast<long long>(std::min(seconds, 1e9) * 1000 + 0.5);
        timerdue_ = clock().steadyms() + timerperiodms_;
        traps_[timerevent].handler = handler;
    } else {
        const long key = wholeof(number(s.exprs[0]));
        if (key < 1 || key > lastkeyevent)
            raise(failure::illegalfunctioncall);
        traps_[static_cast<size_t>(key)].handler = handler;
    }
    armtraps();
}

template <bool classic> void machine<classic>::eventswitch(const statement& s) {
    int event = timerevent;
    if (!s.exprs.empty()) {
        const long key = wholeof(number(s.exprs[0]));
        if (key < 0 || key > 255)
            raise(failure::illegalfunctioncall);
        if (key < 1 || key > lastkeyevent)
            return; // no such key: nothing to switch
        event = static_cast<int>(key);
    }
    eventtrap& trap = traps_[static_cast<size_t>(event)];
    trap.watched = s.slot != eventoff;
    trap.stopped = s.slot == eventstop;
    if (s.slot == eventoff)
        trap.pending = false;
    armtraps();
}

template <bool classic> void machine<classic>::keydefine(const statement& s) {
    const long key = wholeof(number(s.exprs[0]));
    const ansistring value = text(s.exprs[1]);
    if (key >= 1 && key <= 10) {
        softkeys_[static_cast<size_t>(key - 1)] = value.substr(0, 15);
        return;
    }
    // A key of the program's own: its shift flags and scan code.
    if (key < 15 || key > lastkeyevent || value.size() != 2)
        raise(failure::illegalfunctioncall);
    userkeys_[static_cast<size_t>(key - 15)] = {static_cast<std::uint8_t>(value[0]),
                                                 static_cast<std::uint8_t>(value[1])};
}

template <bool classic> void machine<classic>::armtraps() {
    keytraps_ = std::any_of(traps_.begin() + 1, traps_.end(),
                            [](const eventtrap& t) { return t.watched; });
    trapsarmed_ = keytraps_ || traps_[timerevent].watched;
    const bool arrows = takes(11) || takes(14);
    if (arrows && savedreviewbyte_ < 0) {
        savedreviewbyte_ = ramimage[noreviewbyte];
        ramimage[noreviewbyte] = 1;
    } else if (!arrows) {
        restorereview();
    }
}

template <bool classic> void machine<classic>::restorereview() {
    if (savedreviewbyte_ < 0)
        return;
    ramimage[noreviewbyte] = static_cast<std::uint8_t>(savedreviewbyte_);
    savedreviewbyte_ = -1;
}

template <bool classic> void machine<classic>::resettraps() {
    traps_ = {};
    timerperiodms_ = timerdue_ = 0;
    softkeys_ = defaultsoftkeys();
    userkeys_ = {};
    typedsoftkey_.clear();
    armtraps();
}

template <bool classic> int machine<classic>::trappedkey(const gwkey& key) const {
    if (key.scancode == 0)
        return 0;
    if (const int fixed = fixedkeynumber(key); fixed > 0 && takes(fixed))
        return fixed;
    for (size_t i = 0; i < userkeys_.size(); ++i) {
        const gwkey& own = userkeys_[i];
        // The extended flag names the arrows of their own block: the terminal's are those.
        if (own.scancode == key.scancode && (own.flags & 0x7F) == key.flags &&
            takes(static_cast<int>(i) + 15))
            return static_cast<int>(i) + 15;
    }
    return 0;
}

template <bool classic> gwkey machine<classic>::windowkey(const ansistring& text) {
    if ((text == "\x08" || text == "\x19") && keydown(vk::f6))
        return {0, scanf1 + 5};
    if (text == "\x07" && keydown(vk::f7))
        return {0, scanf1 + 6};
    if (text == "\r" && keydown(vk::f8))
        return {0, scanf1 + 7};
    return keyoftext(text);
}

template <bool classic> void machine<classic>::pollevents() {
    if (traps_[timerevent].watched && timerperiodms_ > 0) {
        const long long now = clock().steadyms();
        if (now >= timerdue_) {
            traps_[timerevent].pending = true;
            timerdue_ = now + timerperiodms_;
        }
    }
    if (!keytraps_)
        return;
    const bool console = static_cast<bool>(options_->trapkey);
    // A key left in the key buffer: the window's, or one a wait took.
    if (!keybuffer.empty()) {
        if (const int key = trappedkey(console ? keyoftext(keybuffer) : windowkey(keybuffer))) {
            traps_[static_cast<size_t>(key)].pending = true;
            keybuffer.clear();
        }
    }
    if (console) {
        const long long now = clock().steadyms();
        if (lastinputlook_ >= 0 && now - lastinputlook_ < inputlookms && now >= lastinputlook_)
            return;
        lastinputlook_ = now;
        ansistring taken;
        if (options_->trapkey([this](const ansistring& k) { return trappedkey(keyoftext(k)) > 0; },
                              taken))
            traps_[static_cast<size_t>(trappedkey(keyoftext(taken)))].pending = true;
        return;
    }
    // The window's function keys, by the key state: a key that went down since the last look,
    // also one that is up again by now. The first look only counts.
    for (size_t i = 0; i < functionkeypresses_.size(); ++i) {
        const int virtualkey = f1key + static_cast<int>(i);
        const unsigned presses = keypresses(virtualkey);
        if (functionkeyslooked_ && presses != functionkeypresses_[i]) {
            if (const int key =
                    trappedkey({0, static_cast<std::uint8_t>(scanf1 + static_cast<int>(i))})) {
                traps_[static_cast<size_t>(key)].pending = true;
                if (!keybuffer.empty() &&
                    windowkey(keybuffer).scancode == scanf1 + static_cast<int>(i))
                    keybuffer.clear();
            }
        }
        functionkeypresses_[i] = presses;
    }
    functionkeyslooked_ = true;
}

template <bool classic> void machine<classic>::taketrap() {
    pollevents();
    if (inhandler_ || (*statements_)[static_cast<size_t>(pc_)].line == directline)
        return;
    for (size_t event = 0; event < traps_.size(); ++event) {
        eventtrap& trap = traps_[event];
        if (trap.pending && trap.watched && !trap.stopped && trap.handler >= 0) {
            trap.pending = false;
            trap.stopped = true;
            gosub(trap.handler);
            gosubs_.back().event = static_cast<int>(event);
            return;
        }
    }
}

template <bool classic> ansistring machine<classic>::inkey() {
    if (!typedsoftkey_.empty()) {
        const ansistring next = typedsoftkey_.substr(0, 1);
        typedsoftkey_.erase(0, 1);
        return next;
    }
    const ansistring key = getkey();
    if (key.empty())
        return key;
    const bool console = static_cast<bool>(options_->trapkey);
    if (keytraps_) {
        const gwkey pressed = console ? keyoftext(key) : windowkey(key);
        if (const int trapped = trappedkey(pressed)) {
            traps_[static_cast<size_t>(trapped)].pending = true;
            // Its press is counted as looked at, so the key state does not trap it again.
            if (pressed.scancode >= scanf1 && pressed.scancode < scanf1 + 10)
                functionkeypresses_[static_cast<size_t>(pressed.scancode - scanf1)] =
                    keypresses(f1key + (pressed.scancode - scanf1));
            return {};
        }
    }
    // A function key gives the text KEY n set (at first "LIST ", "RUN" and Enter ...); one
    // whose text is empty gives its two-byte code.
    if (key.size() == 2 && key[0] == '\0') {
        const int number = fixedkeynumber(keyoftext(key));
        if (number >= 1 && number <= 10 && !softkeys_[static_cast<size_t>(number - 1)].empty()) {
            typedsoftkey_ = softkeys_[static_cast<size_t>(number - 1)];
            return inkey();
        }
    }
    return classickeytext(key);
}

// The members of this file, made for both dialects.
#define ZOV_MEMBERS(classic)                                                                       \
    template void machine<classic>::onevent(const statement&);                                     \
    template void machine<classic>::eventswitch(const statement&);                                 \
    template void machine<classic>::keydefine(const statement&);                                   \
    template void machine<classic>::armtraps();                                                    \
    template void machine<classic>::restorereview();                                               \
    template void machine<classic>::resettraps();                                                  \
    template int machine<classic>::trappedkey(const gwkey&) const;                                 \
    template gwkey machine<classic>::windowkey(const ansistring&);                                 \
    template void machine<classic>::pollevents();                                                  \
    template void machine<classic>::taketrap();                                                    \
    template ansistring machine<classic>::inkey();
ZOV_MEMBERS(true)
ZOV_MEMBERS(false)

} // namespace zov::basic::running
