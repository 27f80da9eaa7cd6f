#pragma once
// One timeline of what the windows said and sounded, in order, from the speech log, on Qt's real
// event loop (modal windows need it) with a recording wave list.
#include "qt/qteventloop.h"
#include "support/fakes.h"

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace reviewtest {

// Makes the one QApplication of the test program (offscreen) when there is none yet.
void ensureapplication();

class recorder {
  public:
    // Installs Qt's loop, the wave list and the speech log; English texts; an echo for every
    // printable character (itself) and for CR, blank and Tab ("CR", "space", "tab").
    recorder();
    ~recorder();

    // "speak:text", "speak-nowait:text", "char:echo" (UTF-8), "click:2", "beep",
    // "tone:300 450 set 5 100 ms". Silencing is counted apart, in `stops`, so that the timeline
    // shows what was heard.
    std::vector<std::string> timeline;
    int stops = 0;
    // Runs at every entry, before it is added (to look at a window as it was then).
    std::function<void(const std::string&)> onentry;

  private:
    zov::qteventloop loop_;
    zovtest::recordingwaves waves_;
};

// Runs `action` once `window` is shown and active (as a modal window's exec() starts), from the
// event loop; gives up waiting after two seconds and runs it anyway, so a test fails, not hangs.
void whenopen(QWidget* window, std::function<void()> action);

// 80 characters: `text` padded with blanks, as a written screen line.
std::string padded(const std::string& text);

} // namespace reviewtest
