/*
 * Turns the dot keys held down into a chord string and the chord into text, with the active prefix
 * kept in brlprefix between calls.
 */
#include "input/chords.h"

#include "input/brailletable.h"
#include "input/keystate.h"

namespace zov {

ansistring brlchord;
ansistring brlprefix;
ansistring savedprefix;

void readchord() {
    brlchord.clear();
    for (std::size_t dot = 0; dot < dotkeys.size(); ++dot)
        if (keydown(dotkeys[dot]))
            brlchord.push_back(static_cast<char>('1' + dot));
    // With a dot key down, Space is not looked at and the prefix stays, so F and J held together
    // with Space give "14".
    if (!brlchord.empty())
        return;
    if (keydown(vk::space))
        brlchord.push_back(' ');
    brlprefix.clear();
}

ansistring translatechord(const ansistring& chord) {
    if (chord == " ") {
        brlprefix.clear();
        return " ";
    }
    for (std::size_t i = 0; i < brlprefixcount && i < brlprefixes.size(); ++i) {
        if (brlprefixes[i].dots == chord) {
            brlprefix = brlprefixes[i].name;
            return {};
        }
    }
    for (std::size_t i = 0; i < brlcharcount && i < brlchars.size(); ++i) {
        const brlchartype& entry = brlchars[i];
        if (entry.dots == chord && entry.prefix == brlprefix) {
            if (brlprefix == "#cap")
                brlprefix.clear();
            return entry.text;
        }
    }
    return {};
}

} // namespace zov
