/*
 * Connects a recorder to the program's global loop, wave list, event log and echo table, and gives
 * tests helpers for windows and screen lines. Log events become timeline entries, except stops,
 * which are counted. Since these hooks are global, one recorder should live at a time.
 */
#include "support/recorder.h"

#include "input/keyfile.h"
#include "qt/errorbox.h"
#include "runtime/cp1250.h"
#include "runtime/host.h"
#include "settings/texts.h"
#include "speech/speaking.h"

#include <QApplication>
#include <QTimer>
#include <cctype>

namespace reviewtest {

void ensureapplication() {
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "reviewtest";
    static char* argv[] = {name, nullptr};
    // The program's own application object, which hands the keys back when a dialog closes.
    new zov::zovapplication(argc, argv);
}

recorder::recorder() {
    ensureapplication();
    zov::setloop(&loop_);
    zov::setmainwavelist(&waves_);
    zov::languagebase = 2000;
    zov::seteventlog([this](std::string_view kind, const zov::ansistring& text) {
        if (kind == "stop") {
            ++stops;
            return;
        }
        std::string entry(kind);
        if (!text.empty())
            entry += ":" + zov::ansitoutf8(text);
        // The callback sees the timeline without this entry; stops have returned above and never
        // reach it.
        if (onentry)
            onentry(entry);
        timeline.push_back(entry);
    });
    // Every printable character is echoed as itself; a few controls by name.
    zov::echotable = {};
    std::size_t entry = 0;
    zov::echotable[entry++] = {'\r', "CR"};
    zov::echotable[entry++] = {' ', "space"};
    zov::echotable[entry++] = {'\t', "tab"};
    for (int c = 33; c < 127; ++c)
        zov::echotable[entry++] = {static_cast<unsigned char>(c), std::string(1, char(c))};
}

// The log callback captures this and the loop and wave list are members, so the globals must let
// go of them before the members are destroyed.
recorder::~recorder() {
    zov::seteventlog({});
    zov::setmainwavelist(nullptr);
    zov::setloop(nullptr);
    zov::echotable = {};
    zov::languagebase = 1000;
}

namespace {

void retrywhenopen(QWidget* window, const std::function<void()>& action, int triesleft) {
    constexpr int retryms = 5;
    if ((window->isVisible() && window->isActiveWindow()) || triesleft == 0) {
        action();
        return;
    }
    // The window is the timer's context object, so destroying it cancels the pending try.
    QTimer::singleShot(retryms, window, [=] { retrywhenopen(window, action, triesleft - 1); });
}

} // namespace

void whenopen(QWidget* window, std::function<void()> action) {
    constexpr int tries = 400;
    QTimer::singleShot(0, window, [=] { retrywhenopen(window, action, tries); });
}

std::string padded(const std::string& text) {
    std::string line = text;
    // Longer text is cut to 80, and the count is in bytes.
    line.resize(80, ' ');
    return line;
}

} // namespace reviewtest
