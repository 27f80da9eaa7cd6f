/*
 * Stands in for two kinds of speech engine, writing each request into a speechrecord shared with
 * the test. On one path an enumerator selects a central, which reports audio start and stop to its
 * registered sink; on the other a voice calls its own event handlers. Both post their
 * notifications to the loop instead of calling back directly, and the record's reply mode decides
 * which are posted. Posted calls may outlive the engine, so each checks at delivery that its
 * receiver still exists.
 */
#include "support/recordingengine.h"

#include "runtime/host.h"

#include <algorithm>

namespace zov {
namespace {

class recordingattributes final : public ttsattributes {
  public:
    explicit recordingattributes(std::shared_ptr<speechrecord> record)
        : record_(std::move(record)) {}
    // The flag is read at each call, so a test can take the attribute away midway; speed is then
    // left untouched.
    ttsresult SpeedGet(std::uint32_t& speed) override {
        if (!record_->hasspeed)
            return ttsresult::notimplemented;
        speed = record_->speed;
        return ttsresult::ok;
    }
    ttsresult SpeedSet(std::uint32_t speed) override {
        if (!record_->hasspeed)
            return ttsresult::notimplemented;
        // Out of range values are clamped and still answered with ok: with the default limits 50
        // to 400, setting 500 stores 400.
        record_->speed = std::clamp(speed, record_->speedlowest, record_->speedhighest);
        return ttsresult::ok;
    }
    ttsresult PitchGet(std::uint16_t& pitch) override {
        if (!record_->haspitch)
            return ttsresult::notimplemented;
        pitch = record_->pitch;
        return ttsresult::ok;
    }
    ttsresult PitchSet(std::uint16_t pitch) override {
        if (!record_->haspitch)
            return ttsresult::notimplemented;
        record_->pitch = std::clamp(pitch, record_->pitchlowest, record_->pitchhighest);
        return ttsresult::ok;
    }
    ttsresult VolumeGet(std::uint32_t& volume) override {
        if (!record_->hasvolume)
            return ttsresult::notimplemented;
        volume = record_->volume;
        return ttsresult::ok;
    }
    ttsresult VolumeSet(std::uint32_t volume) override {
        if (!record_->hasvolume)
            return ttsresult::notimplemented;
        record_->volume = std::clamp(volume, record_->volumelowest, record_->volumehighest);
        return ttsresult::ok;
    }

  private:
    std::shared_ptr<speechrecord> record_;
};

// The registered sink, shared with the calls posted for it, so that a call delivered after
// UnRegister or after the engine was released reaches nobody.
struct sinkslot {
    std::shared_ptr<ttsnotifysink> sink;
};

class recordingcentral final : public ttscentral {
  public:
    explicit recordingcentral(std::shared_ptr<speechrecord> record)
        : record_(record), attributes_(std::move(record)) {}
    // Posted calls share ownership of the slot, so it must be emptied here; merely dropping this
    // reference would leave the sink reachable for calls still waiting.
    ~recordingcentral() override { slot_->sink.reset(); }

    void TextData(const ansistring& text) override {
        record_->calls.push_back("TextData " + text);
        // Start and stop are both posted here and the text is not counted, so a later AudioReset
        // brings no second stop for it.
        if (record_->reply == recordedreply::instant) {
            post(true);
            post(false);
            return;
        }
        if (record_->reply == recordedreply::hold)
            post(true);
        ++holding_;
    }
    void Inject(const std::string& tags) override { record_->calls.push_back("Inject " + tags); }
    void AudioReset() override {
        record_->calls.push_back("AudioReset");
        // Posts one stop for each text still held: two held texts give two stops, and a second
        // AudioReset gives none.
        for (; holding_ > 0; --holding_)
            post(false);
    }
    std::uint32_t Register(std::shared_ptr<ttsnotifysink> sink) override {
        slot_->sink = std::move(sink);
        // Keys count up from 1. The slot holds one sink, so a new registration replaces the
        // previous one, and calls already posted reach the new sink.
        ++key_;
        record_->calls.push_back("Register " + std::to_string(key_));
        return key_;
    }
    void UnRegister(std::uint32_t key) override {
        record_->calls.push_back("UnRegister " + std::to_string(key));
        // A key from an earlier registration is recorded but leaves the current sink in place.
        if (key == key_)
            slot_->sink.reset();
    }
    ttsattributes& attributes() override { return attributes_; }

  private:
    void post(bool start) {
        // Captures the slot rather than this, and looks up the sink only at delivery.
        loop().post([slot = slot_, start] {
            if (!slot->sink)
                return;
            if (start)
                slot->sink->AudioStart(0);
            else
                slot->sink->AudioStop(0);
        });
    }

    std::shared_ptr<speechrecord> record_;
    recordingattributes attributes_;
    std::shared_ptr<sinkslot> slot_ = std::make_shared<sinkslot>();
    std::uint32_t key_ = 0;
    // Texts taken in hold or silent mode whose stop has not been posted yet.
    int holding_ = 0;
};

class recordingenum final : public ttsenum {
  public:
    recordingenum(std::shared_ptr<speechrecord> record, std::vector<ttsmodeinfo> modes)
        : record_(std::move(record)), modes_(std::move(modes)) {}
    void Reset() override { next_ = 0; }
    bool Next(ttsmodeinfo& mode) override {
        if (next_ >= modes_.size())
            return false;
        mode = modes_[next_++];
        return true;
    }
    std::unique_ptr<ttscentral> Select(const std::string& modeid, pcmstream&) override {
        const bool known = std::any_of(modes_.begin(), modes_.end(),
                                       [&](const ttsmodeinfo& m) { return m.modeid == modeid; });
        // An unknown mode throws before anything is recorded, so "Select" entries stand for
        // successful selections.
        if (!known)
            throw error("No voice mode '" + modeid + "'");
        record_->calls.push_back("Select " + modeid);
        return std::make_unique<recordingcentral>(record_);
    }

  private:
    std::shared_ptr<speechrecord> record_;
    std::vector<ttsmodeinfo> modes_;
    std::size_t next_ = 0;
};

class silentstream final : public pcmstream {
  public:
    void write(const std::int16_t*, std::size_t) override {}
    void reset() override {}
    bool playing() const override { return false; }
};

} // namespace

std::unique_ptr<ttsenum> makerecordingenum(std::shared_ptr<speechrecord> record,
                                           std::vector<ttsmodeinfo> modes) {
    return std::make_unique<recordingenum>(std::move(record), std::move(modes));
}

std::unique_ptr<pcmstream> makesilentstream() {
    return std::make_unique<silentstream>();
}

recordingvoice::recordingvoice(std::shared_ptr<speechrecord> record)
    : record_(std::move(record)), alive_(std::make_shared<int>(0)) {}

void recordingvoice::Speak(const ansistring& text, unsigned flags) {
    if (record_->voiceunreachable)
        throw error("The speech service cannot be reached.");
    record_->calls.push_back("Speak " + std::to_string(flags) + (text.empty() ? "" : " ") + text);
    std::weak_ptr<int> alive = alive_;
    // The weak pointer expires with the voice, so this is used only after the check at delivery
    // shows that it still exists.
    auto post = [this, alive](std::function<void(spvoice&)> event) {
        loop().post([this, alive, event] {
            if (!alive.expired())
                event(*this);
        });
    };
    // Ends of purged streams are posted before the start of the new text: two held texts, then a
    // purging Speak in hold mode, post end, end, start. A purge with empty text only silences.
    if ((flags & svsfpurgebeforespeak) != 0) {
        for (; openstreams_ > 0; --openstreams_)
            post([](spvoice& v) {
                if (v.onendstream)
                    v.onendstream();
            });
    }
    if (text.empty())
        return;
    if (record_->reply != recordedreply::silent)
        post([](spvoice& v) {
            if (v.onstartstream)
                v.onstartstream();
        });
    if (record_->reply == recordedreply::instant)
        post([](spvoice& v) {
            if (v.onendstream)
                v.onendstream();
        });
    else
        ++openstreams_;
}

void recordingvoice::loseconnection() {
    std::weak_ptr<int> alive = alive_;
    // The open streams are taken over and zeroed at once, so a purge made before delivery does not
    // end them a second time.
    const int open = openstreams_;
    openstreams_ = 0;
    loop().post([this, alive, open] {
        if (alive.expired())
            return;
        if (onfailure)
            onfailure("The connection to the speech service was lost.");
        for (int i = 0; i < open; ++i)
            if (onendstream)
                onendstream();
    });
}

} // namespace zov
