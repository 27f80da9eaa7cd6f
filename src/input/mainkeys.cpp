#include "input/mainkeys.h"

#include "input/chords.h"
#include "input/keystate.h"
#include "runtime/host.h"
#include "runtime/services.h"
#include "settings/settings.h"
#include "speech/speaking.h"

namespace zov {

bool programstarted = false;
ansistring pendingchar;

namespace {

constexpr int f6key = 117, f7key = 118, f8key = 119, f4key = 115;

bool isarrow(int key) {
    return key >= vk::left && key <= vk::down;
}

} // namespace

unsigned char arrowcode(bool withshift) {
    unsigned code = 0x80;
    if (keydown(vk::up))
        code += 1;
    if (keydown(vk::down))
        code += 2;
    if (keydown(vk::left))
        code += 4;
    if (keydown(vk::right))
        code += 8;
    if (withshift)
        code += 0x10;
    if (keydown(vk::space))
        code += 0x20;
    return static_cast<unsigned char>(code);
}

keyaction FormKeyDown(int key, unsigned shift) {
    if (braillekeys)
        brlchord.clear();
    stopspeech();
    if (soundplaying) {
        soundplaying = false;
        loop().stoptimer();
    }
    const bool withshift = (shift & shiftheld) != 0;
    switch (key) {
    case vk::backspace:
    case f6key:
        keybuffer = ansistring(1, withshift ? '\x19' : '\x08');
        break;
    case vk::enter:
    case f8key:
        keybuffer = "\r";
        break;
    case vk::escape:
        keybuffer = "\x1B";
        break;
    case f7key:
        keybuffer = "\x07";
        break;
    case vk::shift:
    case vk::control:
    case vk::alt:
        keybuffer.clear();
        break;
    case f4key:
        if (shift & altheld)
            return keyaction::endprocess;
        break;
    default:
        if (isarrow(key)) {
            const unsigned char base = arrowcode(false);
            if ((base == 0x81 || base == 0x82) && !withshift && !keydown(vk::space) &&
                programstarted) {
                keybuffer = ansistring(1, static_cast<char>(base));
                return keyaction::showvirtualscreen;
            }
            keybuffer = ansistring(1, static_cast<char>(arrowcode(withshift)));
        }
        break;
    }
    return keyaction::none;
}

void FormKeyPress(char key) {
    pendingchar = ansistring(1, key);
    if (braillekeys)
        readchord();
}

void FormKeyUp(int key, unsigned) {
    if (braillekeys) {
        pendingchar = translatechord(brlchord);
        brlchord.clear();
    }
    if (key >= 32)
        keybuffer = pendingchar;
    pendingchar.clear();
}

bool braillekeyboardtoggle(bool checked) {
    const bool switchingon = !checked;
    playtone({switchingon ? 400.0 : 600.0}, 3, 50);
    playtone({switchingon ? 600.0 : 400.0}, 3, 50);
    braillekeys = switchingon;
    savesettings();
    return switchingon;
}

} // namespace zov
