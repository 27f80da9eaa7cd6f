#include "app/consolerun.h"

#include "settings/locations.h"
#include "speech/speechlog.h"

#include <iostream>

namespace zov {

int runconsolerequest(const commandline& line, const std::string& interpretpath,
                      const basic::consoleengines& engines) {
    basic::keepstandardstreams();
    setlocations(interpretpath);
    if (!line.speechlog.empty()) {
        try {
            refusesystemfolder(line.speechlog);
            startspeechlogfile(line.speechlog);
        } catch (const std::exception& failure) {
            std::cerr << "interpret: no speech log: " << failure.what() << '\n';
        }
    }
    return basic::runconsole(line.program, engines);
}

} // namespace zov
