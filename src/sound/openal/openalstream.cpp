#include "sound/openal/openalcore.h"
#include "sound/pcmstream.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>
#include <vector>

namespace zov {

namespace {

// How often the stream's thread looks at its source: OpenAL 1.19 sends no event when a source
// runs dry, so the end of speech is found by polling.
constexpr auto pollinterval = std::chrono::milliseconds(4);

class openalstream final : public pcmstream {
  public:
    openalstream(std::shared_ptr<alcore> core, int samplerate)
        : core_(std::move(core)), samplerate_(samplerate) {
        {
            std::lock_guard lock(alcore::mutex());
            if (core_->use()) {
                alGetError();
                alGenSources(1, &source_);
                if (alGetError() == AL_NO_ERROR) {
                    setupsource(source_);
                    generation_ = core_->generation;
                } else {
                    source_ = 0;
                }
            }
        }
        thread_ = std::thread([this] { run(); });
    }

    ~openalstream() override {
        {
            std::lock_guard lock(wakemutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
        std::lock_guard lock(alcore::mutex());
        if (ours()) {
            alSourceStop(source_);
            alSourcei(source_, AL_BUFFER, 0);
            alDeleteSources(1, &source_);
            for (ALuint buffer : allbuffers_)
                alDeleteBuffers(1, &buffer);
        }
    }

    void write(const std::int16_t* samples, std::size_t count) override {
        if (count == 0)
            return;
        std::lock_guard lock(alcore::mutex());
        // Buffers of at most a few seconds, so that no size overflows what OpenAL takes.
        constexpr std::size_t chunk = 1u << 18;
        if (ours())
            core_->keepawake(source_);
        for (std::size_t done = 0; done < count && ours(); done += chunk)
            queue(samples + done, std::min(chunk, count - done));
        if (!active_) {
            active_ = true;
            started_ = false;
        }
        playing_ = true;
    }

    void reset() override {
        std::lock_guard lock(alcore::mutex());
        if (ours()) {
            alSourceStop(source_);
            reclaimprocessed(); // a stopped source has processed all it held
        }
        if (active_) {
            active_ = false;
            started_ = false;
            stopowed_ = true;
        }
        playing_ = false;
        {
            std::lock_guard wakelock(wakemutex_);
            nudged_ = true;
        }
        wake_.notify_all();
    }

    bool playing() const override { return playing_; }

  private:
    // With the lock held: the source is alive in the context that is open now.
    bool ours() { return source_ && core_->use() && core_->generation == generation_; }

    // With the lock held, on a source of ours: queues one buffer and makes sure it plays.
    void queue(const std::int16_t* samples, std::size_t count) {
        reclaimprocessed();
        ALuint buffer = 0;
        if (!freebuffers_.empty()) {
            buffer = freebuffers_.back();
            freebuffers_.pop_back();
        } else {
            alGetError();
            alGenBuffers(1, &buffer);
            if (alGetError() != AL_NO_ERROR)
                buffer = 0;
            else
                allbuffers_.push_back(buffer);
        }
        if (buffer) {
            alBufferData(buffer, AL_FORMAT_MONO16, samples,
                         static_cast<ALsizei>(count * sizeof(std::int16_t)), samplerate_);
            alSourceQueueBuffers(source_, 1, &buffer);
            ++queued_;
            ALint state = 0;
            alGetSourcei(source_, AL_SOURCE_STATE, &state);
            if (state != AL_PLAYING)
                alSourcePlay(source_);
        }
    }

    // With the lock held: takes back the buffers the source has played.
    void reclaimprocessed() {
        ALint processed = 0;
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed; ++i) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(source_, 1, &buffer);
            freebuffers_.push_back(buffer);
        }
        queued_ -= processed;
        if (queued_ < 0)
            queued_ = 0;
    }

    enum class event { start, stop };

    // With the lock held: what happened since the last look, in order.
    void look(std::vector<event>& events) {
        if (stopowed_) {
            stopowed_ = false;
            events.push_back(event::stop);
        }
        if (!active_)
            return;
        ALint state = AL_STOPPED, processed = 0, offset = 0, queued = 0;
        if (ours()) {
            alGetSourcei(source_, AL_SOURCE_STATE, &state);
            alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
            alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
            alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
        }
        if (!started_ && (processed > 0 || offset > 0 || state == AL_STOPPED)) {
            started_ = true;
            events.push_back(event::start);
        }
        if (state == AL_STOPPED && processed == queued) {
            if (ours())
                reclaimprocessed();
            active_ = false;
            started_ = false;
            playing_ = false;
            events.push_back(event::stop);
        }
    }

    void run() {
        pthread_setname_np(pthread_self(), "zov-stream"); // for profilers and benchmarks
        std::vector<event> events;
        for (;;) {
            {
                std::unique_lock lock(wakemutex_);
                wake_.wait_for(lock, pollinterval, [this] { return quit_ || nudged_; });
                if (quit_)
                    return;
                nudged_ = false;
            }
            events.clear();
            {
                std::lock_guard lock(alcore::mutex());
                look(events);
            }
            // Called without the lock, so a handler may write or reset at once.
            for (event e : events) {
                if (e == event::start && onstart)
                    onstart();
                if (e == event::stop && onstop)
                    onstop();
            }
        }
    }

    std::shared_ptr<alcore> core_;
    const int samplerate_;
    ALuint source_ = 0;
    std::uint64_t generation_ = 0;
    std::vector<ALuint> allbuffers_, freebuffers_;
    ALint queued_ = 0;
    // Guarded by the OpenAL lock.
    bool active_ = false;   // samples were written since the stream was last idle
    bool started_ = false;  // onstart has been reported for them
    bool stopowed_ = false; // a reset ended them and onstop is still to be reported
    std::atomic<bool> playing_{false};

    std::mutex wakemutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    bool nudged_ = false; // a reset wants its onstop reported without waiting for the next look
    std::thread thread_;
};

} // namespace

std::unique_ptr<pcmstream> makeopenalstream(std::shared_ptr<alcore> core, int samplerate) {
    return std::make_unique<openalstream>(std::move(core), samplerate);
}

} // namespace zov
