// interpretengines: a console run with speech or sound (--speech, --sound), the program that
// `interpret --console` becomes when asked for them (helperprogram.h): the engines without the
// window system. Its argv[0] is the path of `interpret`, which decides where the files are.
#include "app/commandline.h"
#include "app/consoleengines.h"
#include "app/consolerun.h"
#include "app/helperprogram.h"

#include <iostream>

int main(int argc, char* argv[]) {
    const zov::commandline line = zov::readcommandline(argc, argv);
    if (line.asked != zov::commandline::request::console) {
        std::cerr << "interpretengines: start console runs with interpret --console\n";
        return 2;
    }
    zov::basic::consoleengines engines;
    if (line.sound)
        engines.opensound = zov::openconsolesound;
    if (line.speech)
        engines.startspeech = zov::startconsolespeech;
    engines.release = zov::releaseconsoleengines;
    return zov::runconsolerequest(line, zov::interpretpath(argv[0]), engines);
}
