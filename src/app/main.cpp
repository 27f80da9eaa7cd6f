// interpret: the talking text terminal. This program answers the command line and runs console
// programs itself; the window and the engines of console runs are programs of their own that it
// becomes (helperprogram.h), so that a console run loads only what it was asked for.
#include "app/commandline.h"
#include "app/consolerun.h"
#include "app/displaycheck.h"
#include "app/helperprogram.h"

#include <iostream>
#include <string>

namespace {

int startfailed(const std::string& why) {
    std::cerr << "interpret: " << why << '\n';
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    const zov::commandline line = zov::readcommandline(argc, argv);
    using request = zov::commandline::request;
    switch (line.asked) {
    case request::help:
        zov::printhelp(std::cout);
        return std::cout.flush() ? 0 : 1;
    case request::version:
        zov::printversion(std::cout);
        return std::cout.flush() ? 0 : 1;
    case request::refused:
        std::cerr << "interpret: " << line.refusal << '\n' << zov::usageline << '\n';
        return 2;
    case request::console:
        if (!line.speech && !line.sound)
            return zov::runconsolerequest(line, zov::interpretpath(nullptr), {});
        return startfailed(zov::becomehelper(zov::enginesprogram, argc, argv));
    case request::window:
        break;
    }
    if (const std::string problem = zov::displayproblem(line.windowoptions); !problem.empty()) {
        std::cerr << "interpret: no display for the window (" << problem
                  << "); run a program without one with 'interpret --console FILE.bas', or the "
                     "window on a virtual display with 'xvfb-run -a interpret'\n";
        return 1;
    }
    return startfailed(zov::becomehelper(zov::windowprogram, argc, argv));
}
