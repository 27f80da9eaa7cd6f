#include "app/engines.h"

#include "qt/qtext.h"
#include "runtime/cp1250.h"
#include "runtime/host.h"
#include "settings/locations.h"
#include "settings/profile.h"
#include "settings/texts.h"
#include "sound/openal/openaldevice.h"
#include "sound/openal/openalwaves.h"
#include "speech/espeak/espeakengine.h"
#include "speech/speaking.h"
#include "speech/speechd/speechdvoice.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>

namespace zov {
namespace {

std::unique_ptr<openaldevice> sounddevice;
std::unique_ptr<openalwavelist> soundwaves;
// The sound device being opened on a thread of its own while the windows are made.
std::future<std::unique_ptr<openaldevice>> opening;
// The connection to the speech service, made on a thread of its own for the same reason when the
// settings choose that service; nothing reaches for it otherwise.
std::future<std::unique_ptr<spvoice>> connecting;

// The one sound device: speech opens it before the wave list does. An error met while opening it
// early comes out here, where it would have come had it been opened now.
openaldevice& device() {
    if (!sounddevice && opening.valid())
        sounddevice = opening.get();
    if (!sounddevice)
        sounddevice = std::make_unique<openaldevice>();
    if (!sounddevice->initialised())
        sounddevice->initialise();
    return *sounddevice;
}

} // namespace

void opensounddevice() {
    device();
    soundwaves = std::make_unique<openalwavelist>(*sounddevice);
    const std::string bankname = datapath("sounds.dat");
    if (!std::filesystem::exists(bankname)) {
        QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(),
                              qtext(text(textid::filenotfound) + " " + bankname));
        std::_Exit(1);
    }
    try {
        loadsoundbank(*soundwaves, bankname);
    } catch (const std::exception& failure) {
        // Every sound played later says what is wrong, not that there is no sound device.
        setmainwavelist(nullptr,
                        "the sound bank " + bankname + " was not loaded (" + failure.what() + ")");
        throw;
    }
    setmainwavelist(soundwaves.get());
}

void startengines() {
    startespeak();
    opening = std::async(std::launch::async, [] {
        auto early = std::make_unique<openaldevice>();
        early->initialise();
        return early;
    });
}

void setupspeech() {
    // Connecting may start the user's speech-dispatcher: only for a user who chose that service.
    if (readbool("Voice", "SAPI5", false))
        connecting = std::async(std::launch::async, [] { return makespeechdvoice(); });
    setsapi4factory({[] { return device().makestream(espeaksamplerate); }, makeespeakenum});
    setsapi5factory([] {
        // The first connection is the one started early; its error, if any, comes out here.
        if (connecting.valid())
            return connecting.get();
        return makespeechdvoice();
    });
    setspeechproblem([](const std::string& message) {
        auto* box = new QMessageBox(QMessageBox::Warning, QApplication::applicationName(),
                                    QString::fromStdString(message), QMessageBox::Ok,
                                    QApplication::activeWindow());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
    });
}

void closesounddevice() noexcept {
    setmainwavelist(nullptr);
    try {
        if (opening.valid())
            opening.get(); // a device opened early and never used is closed here
        soundwaves.reset();
        sounddevice.reset();
    } catch (...) {
    }
}

} // namespace zov
