#pragma once
// Engines for tests, which record what they are asked to do instead of speaking. Both report like
// the real ones: through loop().post, so notifications arrive at the next message delivery on the
// main thread.
#include "speech/spvoice.h"
#include "speech/ttsengine.h"

#include <memory>
#include <string>
#include <vector>

namespace zov {

// How a recording engine answers a text.
enum class recordedreply {
    instant, // the start and the end of audio are posted at once
    hold,    // the start is posted; the end only when it is silenced (AudioReset, purge)
    silent,  // no start, and the end only when silenced, like an engine with no working output
};

// What the recording engines were asked, in order, shared by the test and the engines:
// "Select sk", "TextData ahoj", "Inject \Spd=200\", "AudioReset", "Register 1", "UnRegister 1",
// "Speak 1 ahoj" (flags, then the text).
struct speechrecord {
    std::vector<std::string> calls;
    recordedreply reply = recordedreply::instant;
    // The attribute limits of the classic engine, and whether it has each attribute.
    std::uint32_t speedlowest = 50, speedhighest = 400, speed = 150;
    std::uint16_t pitchlowest = 0, pitchhighest = 100, pitch = 50;
    std::uint32_t volumelowest = 0, volumehighest = 0xFFFFFFFF, volume = 0xFFFFFFFF;
    bool hasspeed = true, haspitch = true, hasvolume = true;
    // Speak of the recording voice raises zov::error while this is set.
    bool voiceunreachable = false;
};

// An enumerator over a scripted list of modes; Select gives a recording engine.
std::unique_ptr<ttsenum> makerecordingenum(std::shared_ptr<speechrecord> record,
                                           std::vector<ttsmodeinfo> modes);

// An audio destination that plays nothing, for the recording engine to be selected into.
std::unique_ptr<pcmstream> makesilentstream();

// A speech service voice that records.
class recordingvoice final : public spvoice {
  public:
    explicit recordingvoice(std::shared_ptr<speechrecord> record);
    void Speak(const ansistring& text, unsigned flags) override;
    // Posts what a lost connection brings: the failure, then the end of any stream in progress.
    void loseconnection();

  private:
    std::shared_ptr<speechrecord> record_;
    std::shared_ptr<int> alive_; // posted calls do nothing once the voice is gone
    int openstreams_ = 0;
};

} // namespace zov
