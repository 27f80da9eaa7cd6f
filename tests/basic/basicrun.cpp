#include "basicrun.h"

#include "runtime/cp1250.h"
#include "runtime/screen.h"
#include "runtime/services.h"
#include "settings/texts.h"

namespace basictest {

runresult runbasic(const std::string& source, runsetup setup) {
    zovtest::fakehost host;
    runresult result;
    zov::languagebase = 2000; // English messages
    zov::blankscreen();
    zov::resetscreen();
    zov::keybuffer.clear();
    zov::soundsallowed = true;
    const auto finished = [&result](const zov::ansistring& line) {
        std::string shown = zov::ansitoutf8(line);
        shown.erase(shown.find_last_not_of(' ') + 1);
        result.output += shown + "\n";
    };
    zov::setlinefinishedobserver(finished);
    // One typed key waits at each delivery that finds the key buffer empty.
    std::string keys = setup.keys;
    host.loop.ondeliver = [&keys] {
        if (zov::keybuffer.empty() && !keys.empty()) {
            zov::keybuffer = keys.substr(0, 1);
            keys.erase(0, 1);
        }
    };
    for (auto& [ms, action] : setup.at)
        host.loop.at(ms, action);
    zov::basic::runoptions options;
    options.statementlimit = setup.statementlimit;
    options.input = [&setup](const zov::ansistring&, zov::ansistring& answer) {
        if (setup.inputs.empty())
            return false;
        answer = zov::utf8toansi(setup.inputs.front());
        setup.inputs.pop_front();
        return true;
    };
    try {
        const zov::basic::loadedprogram loaded =
            zov::basic::loadprogram(setup.terminal ? "0 OPTION TERMINAL\n" + source : source);
        zov::basic::runprogram(*loaded, options);
    } catch (const zov::basic::basicerror& e) {
        result.error = e.what();
        result.kind = e.kind();
        result.line = e.line();
    }
    if (zov::screencursor.column() > 0)
        finished(zov::screenlines()[zov::screencursor.row()]);
    zov::setlinefinishedobserver({});
    host.loop.ondeliver = {};
    zov::languagebase = 1000;
    result.waves = host.waves.log;
    result.sleeps = host.loop.sleeps;
    return result;
}

} // namespace basictest
