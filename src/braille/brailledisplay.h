#pragma once
// What the terminal needs of a braille display reached through a braille server: one line of
// cells, the display's own keys, and the server's right to give the display to another program.
// The real engine (brlapi/) talks to the server on a thread of its own, so no call here waits for
// the server: each returns at once, and the engine reports through the callbacks, which run on the
// engine's thread (the owner marshals them to the main thread).
#include "runtime/ansi.h"

#include <functional>
#include <string>

namespace zov {

// A key of the display as the terminal acts on it.
struct braillekey {
    enum kind {
        lineup,   // the line-up key: the previous screen line
        linedown, // the line-down key: the next screen line
        panleft,  // the display's pan keys: the window over a line wider than the display
        panright,
        dots,     // a chord of the display's braille keyboard: `value` bit n is dot n + 1
        character // a typed character: `value` is its Windows-1250 code
    };
    kind what = lineup;
    unsigned value = 0;
    bool operator==(const braillekey&) const = default;
};

class brailledisplay {
  public:
    virtual ~brailledisplay() = default;
    // Asks for the display: connects to the server when not connected (again after a failure),
    // then takes the display from the server. ontaken tells when it is ours; onproblem when it
    // cannot be had.
    virtual void take() = 0;
    // Gives the display back to the server; the connection stays open for the next take().
    virtual void release() = 0;
    // Gives the display back and closes the connection.
    virtual void close() = 0;
    // Shows `cells` (Windows-1250, one character per cell, as many as the display is wide) with
    // dots 7 and 8 under character `cursor`, none when it is -1. Only the last text given counts;
    // while the display is not ours it waits for the next take().
    virtual void show(const ansistring& cells, int cursor) = 0;

    // The display is ours; it is `cells` wide. Again after every take() that succeeds.
    std::function<void(int cells)> ontaken;
    std::function<void(const braillekey& key)> onkey;
    // No server could be reached, or the connection was lost: a message in English.
    std::function<void(const std::string& message)> onproblem;
};

} // namespace zov
