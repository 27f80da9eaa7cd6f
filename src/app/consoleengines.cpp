#include "app/consoleengines.h"

#include "runtime/cp1250.h"
#include "runtime/host.h"
#include "settings/locations.h"
#include "settings/texts.h"
#include "sound/openal/openaldevice.h"
#include "sound/openal/openalwaves.h"
#include "speech/espeak/espeakengine.h"
#include "speech/speaking.h"

#include <filesystem>
#include <memory>

namespace zov {
namespace {

std::unique_ptr<openaldevice> sounddevice;
std::unique_ptr<openalwavelist> soundwaves;

// The one sound device, shared by speech and the wave list.
openaldevice& device() {
    if (!sounddevice)
        sounddevice = std::make_unique<openaldevice>();
    if (!sounddevice->initialised())
        sounddevice->initialise();
    return *sounddevice;
}

} // namespace

void openconsolesound() {
    const std::string bankname = datapath("sounds.dat");
    if (!std::filesystem::exists(bankname))
        throw error(ansitoutf8(text(textid::filenotfound)) + " " + bankname);
    device();
    soundwaves = std::make_unique<openalwavelist>(*sounddevice);
    try {
        loadsoundbank(*soundwaves, bankname);
    } catch (...) {
        soundwaves.reset();
        throw;
    }
    setmainwavelist(soundwaves.get());
}

void startconsolespeech() {
    device(); // the engine plays through it: its error is the one to tell
    setsapi4factory({[] { return device().makestream(espeaksamplerate); }, makeespeakenum});
    usesapi5 = false;
    resetsapi4();
    ttsenum* voices = sapi4enumerator();
    if (!voices)
        throw error("eSpeak NG did not start");
    voices->Reset();
    ttsmodeinfo first;
    if (!voices->Next(first))
        throw error("eSpeak NG has no voice");
    chosenmode = first;
    startsapi4();
    voiceallowed = true;
    logevent("voice", first.modename);
}

void releaseconsoleengines() noexcept {
    releasespeech();
    setmainwavelist(nullptr);
    try {
        soundwaves.reset();
        sounddevice.reset();
    } catch (...) {
    }
}

} // namespace zov
