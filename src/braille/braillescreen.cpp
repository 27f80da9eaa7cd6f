#include "braille/braillescreen.h"

#include "braille/brailleline.h"
#include "input/chords.h"
#include "runtime/host.h"
#include "runtime/screen.h"
#include "runtime/services.h"
#include "speech/speaking.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

namespace zov {

bool brailledisplayon = true;

namespace {

std::unique_ptr<brailledisplay> engine;
bool focused = false;
// The display was asked for, and the engine has reported it taken.
bool asked = false;
bool taken = false;
brailleline line;
// The screen row shown while no window shows a line of its own.
int screenrow = 0;
// Where the last printed text ended: the row and the cursor's column.
int caretrow = 0;
int caretcolumn = 0;
bool showingscreen = true;
std::function<void(int)> linemover;
std::set<std::string> reported;

// The edge click of the review window.
constexpr int edgeclick = 16;

void write() {
    if (engine && taken)
        engine->show(line.cells(), line.cursorcell());
}

void showrow(int row) {
    screenrow = row;
    const ansistring& text = screenlines()[static_cast<size_t>(row)];
    line.setline(text, row == caretrow ? caretcolumn : -1);
    write();
}

void update() {
    const bool wanted = engine && brailledisplayon && focused;
    if (wanted == asked)
        return;
    asked = wanted;
    taken = false;
    if (wanted)
        engine->take();
    else if (engine)
        engine->release();
}

void tookdisplay(int cells) {
    // A report that crossed a release on its way.
    if (!asked)
        return;
    taken = true;
    line.setwidth(cells);
    write();
}

void report(const std::string& message) {
    if (reported.insert(message).second)
        logevent("braille", message);
}

// A typed key as the main window's key handling gives it: speech silenced, a sounding SOUND
// ended, the key's text in keybuffer.
void typed(const ansistring& text) {
    stopspeech();
    if (soundplaying) {
        soundplaying = false;
        loop().stoptimer();
    }
    keybuffer = text;
}

void chord(unsigned dots) {
    ansistring keys;
    for (int dot = 0; dot < 6; ++dot)
        if (dots & (1u << dot))
            keys += static_cast<char>('1' + dot);
    // Dot 7 alone erases and dot 8 alone ends a line, as on a braille writer's keyboard.
    if (keys.empty() && dots == 0x40)
        return typed("\x08");
    if (keys.empty() && dots == 0x80)
        return typed("\r");
    typed(translatechord(keys.empty() ? " " : keys));
}

void movescreenrow(int step) {
    const int row = screenrow + step;
    if (row < 0 || row >= screenrows) {
        click(edgeclick);
        return;
    }
    showrow(row);
}

void pressed(const braillekey& key) {
    if (!taken)
        return;
    switch (key.what) {
    case braillekey::panleft:
        if (line.panleft())
            write();
        break;
    case braillekey::panright:
        if (line.panright())
            write();
        break;
    case braillekey::lineup:
    case braillekey::linedown: {
        const int step = key.what == braillekey::lineup ? -1 : 1;
        if (showingscreen)
            movescreenrow(step);
        else if (linemover)
            linemover(step);
        break;
    }
    case braillekey::dots:
        chord(key.value);
        break;
    case braillekey::character:
        typed(ansistring(1, static_cast<char>(key.value)));
        break;
    }
}

} // namespace

void setbrailledisplay(std::unique_ptr<brailledisplay> replacement) {
    if (engine && asked)
        engine->close();
    engine = std::move(replacement);
    asked = false;
    taken = false;
    if (!engine)
        return;
    engine->ontaken = [](int cells) { loop().post([cells] { tookdisplay(cells); }); };
    engine->onkey = [](const braillekey& key) { loop().post([key] { pressed(key); }); };
    engine->onproblem = [](const std::string& message) {
        loop().post([message] { report(message); });
    };
    update();
}

void setbrailledisplayon(bool on) {
    brailledisplayon = on;
    if (!on && engine && asked) {
        asked = false;
        taken = false;
        engine->close();
    }
    update();
}

void braillefocus(bool ours) {
    focused = ours;
    update();
}

void brailleshowscreen() {
    const screenchange& change = lastscreenchange();
    if (!change.blanked && !change.text.empty()) {
        caretrow = change.endrow;
        caretcolumn = change.endcolumn;
    } else {
        caretrow = screencursor.row();
        caretcolumn = screencursor.column();
    }
    // After a full line the cursor stays on its last character rather than alone past it.
    caretcolumn = std::min(caretcolumn, screencolumns - 1);
    if (showingscreen)
        showrow(caretrow);
}

void brailleshowline(const ansistring& text, int cursor, std::function<void(int)> linemove) {
    showingscreen = false;
    linemover = std::move(linemove);
    line.setline(text, cursor);
    write();
}

void brailleshowscreenagain() {
    showingscreen = true;
    linemover = nullptr;
    showrow(caretrow);
}

brailleshown brailleshowing() {
    return {line.cells(), line.cursorcell()};
}

} // namespace zov
