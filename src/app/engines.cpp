#include "app/engines.h"

#include "app/qtext.h"
#include "settings/texts.h"
#include "sound/openaldevice.h"
#include "speech/espeak/espeakengine.h"
#include "speech/speaking.h"
#include "speech/speechd/speechdvoice.h"
#include "sound/openalwaves.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace zov {
namespace {

std::unique_ptr<openaldevice> sounddevice;
std::unique_ptr<openalwavelist> soundwaves;

// The one sound device: speech opens it before the wave list does.
openaldevice& device() {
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
    if (!std::filesystem::exists("sounds.dat")) {
        QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(),
                              qtext(text(42) + " sounds.dat"));
        std::_Exit(1);
    }
    loadsoundbank(*soundwaves, "sounds.dat");
    setmainwavelist(soundwaves.get());
}

void setupspeech() {
    setsapi4factory({[] { return device().makestream(espeaksamplerate); }, makeespeakenum});
    setsapi5factory([] { return makespeechdvoice(); });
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
        soundwaves.reset();
        sounddevice.reset();
    } catch (...) {
    }
}

} // namespace zov
