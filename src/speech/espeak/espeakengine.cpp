#include "speech/espeak/espeakengine.h"

#include "runtime/cp1250.h"
#include "runtime/host.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace zov {
namespace {

std::uint64_t timestampms() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Which engine speaks into a destination now, and whether the destination is busy with samples of
// ours. A destination keeps one pair of callbacks for its life, so they go through this router.
// `active` is set before each write and cleared by the destination's stop: a text waits for it to
// clear before its first sample is written, so that every text is a stretch of audio of its own,
// with its own start and stop from the destination (also after an engine was released mid-text).
struct streamrouter;

// Everything one engine shares with the synthesis thread, its audio destination's thread and
// the calls it posts to the main thread.
//
// Locks: `writing` guards the destination (it is held around every call into it and around the
// engine's release, so nobody touches a destination that is gone, and no sample of a silenced
// text is written after the reset); `m` guards the fields; a router's own lock is taken last.
// The order is writing, then m; nothing calls the destination while holding m.
//
// Every text handed over gets exactly one AudioStop, in order: when its last sample has been
// played, at once when it gave no sound, or from the AudioReset that dropped it. A text whose
// samples reached the output gets its AudioStart before that.
struct enginestate {
    std::mutex writing;
    pcmstream* destination = nullptr; // nullptr once the engine is released
    std::shared_ptr<streamrouter> router;

    std::mutex m;
    std::condition_variable changed; // a text ended, the destination went idle, or a reset
    std::string voiceid;
    std::uint32_t speed = espeakspeeddefault;
    std::uint16_t pitch = espeakpitchdefault;
    std::uint32_t volume = 0xFFFFFFFF;
    bool trim = true;             // drop each text's leading silence
    std::uint64_t generation = 0; // a reset starts a new generation; older texts are dropped
    int outstanding = 0;          // texts handed over whose AudioStop is not posted yet
    std::uint64_t nextseq = 0;    // the number of the last text handed over
    std::uint64_t current = 0;    // the text whose samples go to the destination; 0 for none
    bool audio = false;           // AudioStart posted for the current text
    bool synthdone = false;       // every sample of the current text is written
    bool drained = false;         // the destination ran dry while the current text was synthesised
    std::shared_ptr<ttsnotifysink> sink;
    std::uint32_t sinkkey = 0;
};

struct streamrouter {
    std::mutex m;
    std::weak_ptr<enginestate> current;
    bool active = false;
    std::shared_ptr<enginestate> engine() {
        std::lock_guard lock(m);
        return current.lock();
    }
};

bool destinationactive(const enginestate& state) {
    std::lock_guard lock(state.router->m);
    return state.router->active;
}
void markdestinationactive(const enginestate& state) {
    std::lock_guard lock(state.router->m);
    state.router->active = true;
}

enum class notification { start, stop };

// Runs on the main thread at a message delivery; reaches the sink registered then, if any.
void post(const std::shared_ptr<enginestate>& state, notification what) {
    const std::uint64_t stamp = timestampms();
    loop().post([state, what, stamp] {
        std::shared_ptr<ttsnotifysink> sink;
        {
            std::lock_guard lock(state->m);
            sink = state->sink;
        }
        if (!sink)
            return;
        if (what == notification::start)
            sink->AudioStart(stamp);
        else
            sink->AudioStop(stamp);
    });
}

// Called with m held: posts the stop of the oldest text still owed one.
void poststoplocked(const std::shared_ptr<enginestate>& state) {
    if (state->outstanding == 0)
        return;
    --state->outstanding;
    post(state, notification::stop);
}

// Called with m held: the current text has been played to its end.
void endcurrentlocked(const std::shared_ptr<enginestate>& state) {
    state->current = 0;
    state->audio = false;
    state->synthdone = false;
    state->drained = false;
    poststoplocked(state);
    state->changed.notify_all();
}

// Called with m held: `seq` becomes the text whose samples go to the destination.
void makecurrentlocked(const std::shared_ptr<enginestate>& state, std::uint64_t seq) {
    state->current = seq;
    state->audio = false;
    state->synthdone = false;
    state->drained = false;
}

void streamstarted(const std::shared_ptr<enginestate>& state) {
    std::lock_guard lock(state->m);
    if (state->current == 0 || state->audio)
        return;
    state->audio = true;
    post(state, notification::start);
}

void streamstopped(const std::shared_ptr<enginestate>& state) {
    bool playing = false;
    {
        std::lock_guard lock(state->writing);
        playing = state->destination && state->destination->playing();
    }
    std::lock_guard lock(state->m);
    if (playing) {
        // A stop that crossed a write: the destination plays again, and its own stop follows.
        markdestinationactive(*state);
    } else if (state->current != 0) {
        // Synthesis still going: the destination ran dry for a moment, more is coming. If nothing
        // comes, the end of synthesis reports the stop.
        if (!state->synthdone)
            state->drained = true;
        else
            endcurrentlocked(state);
    }
    state->changed.notify_all();
}

std::mutex routersmutex;
std::map<pcmstream*, std::shared_ptr<streamrouter>> routers;

void route(pcmstream& destination, const std::shared_ptr<enginestate>& state) {
    std::lock_guard lock(routersmutex);
    auto& router = routers[&destination];
    // A destination whose callbacks are unset is new (maybe at an old one's address).
    if (!router || !destination.onstart) {
        router = std::make_shared<streamrouter>();
        destination.onstart = [router] {
            if (auto s = router->engine())
                streamstarted(s);
        };
        destination.onstop = [router] {
            std::shared_ptr<enginestate> s;
            {
                std::lock_guard lock(router->m);
                router->active = false;
                s = router->current.lock();
            }
            if (s)
                streamstopped(s);
        };
    }
    std::lock_guard routerlock(router->m);
    router->current = state;
    state->router = router;
}

struct voicemode {
    std::string identifier;
    std::string name;
};

struct synthjob {
    std::shared_ptr<enginestate> state;
    std::string utf8;
    std::uint64_t generation = 0;
    std::uint64_t seq = 0;
    // Used by the synthesis thread only: the samples kept while the text before this one still
    // plays, and whether the first sound of the text has been found.
    std::vector<std::int16_t> pending;
    bool soundbegun = false;
};

// Called with m held: the job's text was dropped by a reset, or its engine was released.
bool stale(const synthjob& job) {
    return job.generation != job.state->generation || !job.state->destination;
}

// eSpeak NG is one instance per process and not thread-safe: one thread of this layer makes every
// call into it after the start.
class synthesizer {
  public:
    static synthesizer& instance() {
        static synthesizer one;
        return one;
    }

    // Raises zov::error when eSpeak could not start.
    const std::vector<voicemode>& voices() {
        if (!started_)
            throw error("eSpeak NG cannot start: " + failure_);
        return voices_;
    }

    void queue(synthjob job) {
        {
            std::lock_guard lock(m_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

    ~synthesizer() {
        {
            std::lock_guard lock(m_);
            ending_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable())
            thread_.join();
        if (started_)
            espeak_Terminate();
    }

  private:
    synthesizer() {
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 50, nullptr, 0);
        if (rate <= 0) {
            failure_ = "its voice data is missing";
            return;
        }
        if (rate != espeaksamplerate) {
            failure_ = "unexpected sample rate " + std::to_string(rate);
            return;
        }
        espeak_SetSynthCallback(&synthesizer::callback);
        listvoices();
        started_ = true;
        thread_ = std::thread([this] { run(); });
    }

    void listvoices() {
        const espeak_VOICE** list = espeak_ListVoices(nullptr);
        for (; list && *list; ++list) {
            const espeak_VOICE* v = *list;
            if (v->identifier && v->name)
                voices_.push_back({v->identifier, v->name});
        }
        // The terminal's own texts are Slovak, so a fresh installation must speak them with the
        // Slovak voice, which the voice list takes as the default by being first.
        auto rank = [](const voicemode& v) {
            auto is = [&](const std::string& code) {
                return v.identifier == code ||
                       (v.identifier.size() > code.size() &&
                        v.identifier.compare(v.identifier.size() - code.size() - 1,
                                             std::string::npos, "/" + code) == 0);
            };
            return is("sk") ? 0 : is("cs") ? 1 : 2;
        };
        auto lower = [](std::string s) {
            std::transform(s.begin(), s.end(), s.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            return s;
        };
        std::stable_sort(voices_.begin(), voices_.end(),
                         [&](const voicemode& a, const voicemode& b) {
                             if (rank(a) != rank(b))
                                 return rank(a) < rank(b);
                             return lower(a.name) < lower(b.name);
                         });
    }

    void run() {
        for (;;) {
            synthjob job;
            {
                std::unique_lock lock(m_);
                wake_.wait(lock, [&] { return ending_ || !jobs_.empty(); });
                if (ending_)
                    return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            synthesise(job);
            finish(job);
        }
    }

    // Drops a text's leading silence, keeping at most espeakprerollsamples of it before the
    // first sample above eSpeak NG's noise floor. Returns the samples to keep.
    static std::pair<const std::int16_t*, std::size_t> trim(synthjob& job, const short* samples,
                                                            std::size_t count) {
        if (job.soundbegun)
            return {samples, count};
        const short* sound = std::find_if(samples, samples + count, [](short sample) {
            return std::abs(static_cast<int>(sample)) > espeaknoisefloor;
        });
        if (sound == samples + count)
            return {samples, 0};
        job.soundbegun = true;
        const short* first =
            sound - std::min<std::ptrdiff_t>(sound - samples, espeakprerollsamples);
        return {first, static_cast<std::size_t>(samples + count - first)};
    }

    void synthesise(synthjob& job) {
        std::string voiceid;
        std::uint32_t speed = 0;
        std::uint16_t pitch = 0;
        std::uint32_t volume = 0;
        {
            std::lock_guard lock(job.state->m);
            if (job.generation != job.state->generation)
                return;
            voiceid = job.state->voiceid;
            speed = job.state->speed;
            pitch = job.state->pitch;
            volume = job.state->volume;
        }
        if (voiceid != currentvoice_) {
            if (espeak_SetVoiceByName(voiceid.c_str()) != EE_OK)
                return;
            currentvoice_ = voiceid;
        }
        // The left channel's level sets the loudness; eSpeak's 100 is its normal volume.
        const int level = static_cast<int>(volume & 0xFFFF);
        espeak_SetParameter(espeakRATE, static_cast<int>(speed), 0);
        espeak_SetParameter(espeakPITCH, pitch, 0);
        espeak_SetParameter(espeakVOLUME, (level * 100 + 0x7FFF) / 0xFFFF, 0);
        job.soundbegun = !job.state->trim;
        current_ = &job;
        // Plain text only: no markup flag and no phoneme input, so "<" and "[[" are just read.
        espeak_Synth(job.utf8.c_str(), job.utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                     nullptr, nullptr);
        current_ = nullptr;
    }

    static int callback(short* samples, int count, espeak_EVENT*) {
        synthjob* job = instance().current_;
        if (!job)
            return 1;
        const auto& state = job->state;
        const auto [keep, kept] =
            trim(*job, samples, samples && count > 0 ? static_cast<std::size_t>(count) : 0);
        std::lock_guard lock(state->writing);
        {
            std::lock_guard fields(state->m);
            // Silenced or released: the stop flag makes eSpeak drop the rest at once.
            if (stale(*job))
                return 1;
            if (kept == 0)
                return 0;
            if (state->current == 0 && !destinationactive(*state))
                makecurrentlocked(state, job->seq);
            if (state->current != job->seq) {
                // The text before this one still plays: this one's samples wait for its end.
                job->pending.insert(job->pending.end(), keep, keep + kept);
                return 0;
            }
            state->drained = false;
            markdestinationactive(*state);
        }
        if (!job->pending.empty()) {
            state->destination->write(job->pending.data(), job->pending.size());
            job->pending.clear();
        }
        state->destination->write(keep, kept);
        return 0;
    }

    void finish(synthjob& job) {
        const auto& state = job.state;
        {
            std::unique_lock lock(state->m);
            if (stale(job))
                return;
            if (state->current != job.seq) {
                // Each text is spoken after the one before it has ended, and ends after it.
                state->changed.wait(lock, [&] {
                    return stale(job) || (state->current == 0 &&
                                          (job.pending.empty() || !destinationactive(*state)));
                });
                if (stale(job))
                    return;
                if (job.pending.empty()) {
                    poststoplocked(state); // no sound at all
                    return;
                }
                makecurrentlocked(state, job.seq);
                markdestinationactive(*state);
            }
        }
        if (!job.pending.empty()) {
            std::lock_guard lock(state->writing);
            {
                std::lock_guard fields(state->m);
                if (stale(job) || state->current != job.seq)
                    return;
            }
            state->destination->write(job.pending.data(), job.pending.size());
            job.pending.clear();
        }
        // The destination's own stop reports the end of what it plays: from now on it ends the
        // text. When that stop came (and was passed over) while synthesis was still going, and
        // nothing was written after it, the text has ended already.
        {
            std::lock_guard lock(state->m);
            if (stale(job) || state->current != job.seq)
                return;
            state->synthdone = true;
            if (!state->drained)
                return;
        }
        bool playing = false;
        {
            std::lock_guard lock(state->writing);
            playing = state->destination && state->destination->playing();
        }
        std::lock_guard lock(state->m);
        if (!playing && !stale(job) && state->current == job.seq)
            endcurrentlocked(state);
    }

    bool started_ = false;
    std::string failure_;
    std::vector<voicemode> voices_;
    std::string currentvoice_;
    synthjob* current_ = nullptr; // used by the synthesis thread only

    std::mutex m_;
    std::condition_variable wake_;
    std::deque<synthjob> jobs_;
    bool ending_ = false;
    std::thread thread_;
};

// Parses the number that starts at `at` and ends at a backslash; returns the position of that
// backslash, or npos when there is no such number.
std::size_t tagvalue(const std::string& tags, std::size_t at, long long& value) {
    std::size_t end = at;
    while (end < tags.size() && std::isdigit(static_cast<unsigned char>(tags[end])))
        ++end;
    if (end == at || end >= tags.size() || tags[end] != '\\' || end - at > 12)
        return std::string::npos;
    value = std::stoll(tags.substr(at, end - at));
    return end;
}

std::uint32_t clampspeed(long long v) {
    return static_cast<std::uint32_t>(
        std::clamp<long long>(v, espeakspeedlowest, espeakspeedhighest));
}
std::uint16_t clamppitch(long long v) {
    return static_cast<std::uint16_t>(
        std::clamp<long long>(v, espeakpitchlowest, espeakpitchhighest));
}

class espeakattributes final : public ttsattributes {
  public:
    explicit espeakattributes(std::shared_ptr<enginestate> state) : state_(std::move(state)) {}
    ttsresult SpeedGet(std::uint32_t& speed) override {
        std::lock_guard lock(state_->m);
        speed = state_->speed;
        return ttsresult::ok;
    }
    ttsresult SpeedSet(std::uint32_t speed) override {
        std::lock_guard lock(state_->m);
        state_->speed = clampspeed(speed);
        return ttsresult::ok;
    }
    ttsresult PitchGet(std::uint16_t& pitch) override {
        std::lock_guard lock(state_->m);
        pitch = state_->pitch;
        return ttsresult::ok;
    }
    ttsresult PitchSet(std::uint16_t pitch) override {
        std::lock_guard lock(state_->m);
        state_->pitch = clamppitch(pitch);
        return ttsresult::ok;
    }
    ttsresult VolumeGet(std::uint32_t& volume) override {
        std::lock_guard lock(state_->m);
        volume = state_->volume;
        return ttsresult::ok;
    }
    ttsresult VolumeSet(std::uint32_t volume) override {
        std::lock_guard lock(state_->m);
        state_->volume = volume; // every 32-bit value is a pair of valid levels
        return ttsresult::ok;
    }

  private:
    std::shared_ptr<enginestate> state_;
};

class espeakcentral final : public ttscentral {
  public:
    espeakcentral(const std::string& voiceid, pcmstream& destination, bool trim)
        : state_(std::make_shared<enginestate>()), attributes_(state_) {
        state_->voiceid = voiceid;
        state_->trim = trim;
        state_->destination = &destination;
        route(destination, state_);
    }

    ~espeakcentral() override {
        pcmstream* destination = nullptr;
        {
            std::lock_guard lock(state_->writing);
            {
                std::lock_guard fields(state_->m);
                ++state_->generation;
                state_->sink.reset();
                destination = state_->destination;
                state_->destination = nullptr;
                state_->changed.notify_all();
            }
            if (destination)
                destination->reset();
        }
    }

    void TextData(const ansistring& text) override {
        synthjob job;
        job.state = state_;
        job.utf8 = ansitoutf8(text);
        {
            std::lock_guard lock(state_->m);
            ++state_->outstanding;
            job.seq = ++state_->nextseq;
            job.generation = state_->generation;
        }
        synthesizer::instance().queue(std::move(job));
    }

    void Inject(const std::string& tags) override {
        std::lock_guard lock(state_->m);
        for (std::size_t at = 0; (at = tags.find('\\', at)) != std::string::npos;) {
            const std::string name = tags.substr(at + 1, 4);
            auto is = [&](const char* tag) {
                return name.size() == 4 &&
                       std::equal(name.begin(), name.end(), tag, [](char a, char b) {
                           return std::tolower(static_cast<unsigned char>(a)) ==
                                  std::tolower(static_cast<unsigned char>(b));
                       });
            };
            long long value = 0;
            const std::size_t end =
                name.size() == 4 ? tagvalue(tags, at + 5, value) : std::string::npos;
            if (end != std::string::npos) {
                if (is("spd="))
                    state_->speed = clampspeed(value);
                else if (is("pit="))
                    state_->pitch = clamppitch(value);
                else if (is("vol=")) {
                    // One 16-bit level sets both channels; a larger value is the pair itself.
                    const auto level =
                        static_cast<std::uint32_t>(std::clamp<long long>(value, 0, 0xFFFFFFFFLL));
                    state_->volume = level > 0xFFFF ? level : (level | (level << 16));
                }
                at = end + 1;
            } else {
                ++at;
            }
        }
    }

    void AudioReset() override {
        std::lock_guard lock(state_->writing);
        {
            std::lock_guard fields(state_->m);
            ++state_->generation;
            // Every text dropped with this generation, the one playing and those queued, has its
            // stop reported now; the synthesis thread passes over them without a word.
            while (state_->outstanding > 0)
                poststoplocked(state_);
            state_->current = 0;
            state_->audio = false;
            state_->synthdone = false;
            state_->drained = false;
            state_->changed.notify_all();
        }
        if (state_->destination)
            state_->destination->reset();
    }

    std::uint32_t Register(std::shared_ptr<ttsnotifysink> sink) override {
        std::lock_guard lock(state_->m);
        state_->sink = std::move(sink);
        return ++state_->sinkkey;
    }

    void UnRegister(std::uint32_t key) override {
        std::lock_guard lock(state_->m);
        if (key != state_->sinkkey)
            throw error("Speech engine: no notification sink is registered under that key.");
        state_->sink.reset();
    }

    ttsattributes& attributes() override { return attributes_; }

  private:
    std::shared_ptr<enginestate> state_;
    espeakattributes attributes_;
};

class espeakenum final : public ttsenum {
  public:
    explicit espeakenum(bool trim) : voices_(synthesizer::instance().voices()), trim_(trim) {}
    void Reset() override { next_ = 0; }
    bool Next(ttsmodeinfo& mode) override {
        if (next_ >= voices_.size())
            return false;
        mode.modeid = voices_[next_].identifier;
        mode.modename = utf8toansi(voices_[next_].name);
        ++next_;
        return true;
    }
    std::unique_ptr<ttscentral> Select(const std::string& modeid, pcmstream& destination) override {
        const bool known = std::any_of(voices_.begin(), voices_.end(),
                                       [&](const voicemode& v) { return v.identifier == modeid; });
        if (!known)
            throw error("eSpeak NG has no voice '" + modeid + "'.");
        return std::make_unique<espeakcentral>(modeid, destination, trim_);
    }

  private:
    const std::vector<voicemode>& voices_;
    bool trim_;
    std::size_t next_ = 0;
};

} // namespace

void startespeak() {
    // The one instance is a function's static: a use on another thread waits for this start.
    static std::future<void> starting =
        std::async(std::launch::async, [] { synthesizer::instance(); });
}

std::unique_ptr<ttsenum> makeespeakenum() {
    return std::make_unique<espeakenum>(true);
}

std::unique_ptr<ttsenum> makeuntrimmedespeakenum() {
    return std::make_unique<espeakenum>(false);
}

} // namespace zov
