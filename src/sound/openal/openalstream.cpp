#include "sound/openal/openalcore.h"
#include "sound/pcmstream.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

namespace zov {

namespace {

// OpenAL 1.19 sends no event when a source starts or runs dry, so the stream's thread looks at its
// source: every `pollinterval` until the first samples play, then once shortly before the queued
// samples will have played, then every `pollinterval` until they have. While nothing is queued it
// sleeps until a write or a reset wakes it.
constexpr auto pollinterval = std::chrono::milliseconds(4);

using steadyclock = std::chrono::steady_clock;
constexpr auto nolook = steadyclock::time_point::max();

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
            core_->quiet(source_);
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
            core_->keepawake(source_, -1.0);
        for (std::size_t done = 0; done < count && ours(); done += chunk)
            queue(samples + done, std::min(chunk, count - done));
        if (!active_) {
            active_ = true;
            started_ = false;
            nudge(); // it sleeps without a timeout while the stream is idle
        }
        playing_ = true;
    }

    void reset() override {
        std::lock_guard lock(alcore::mutex());
        if (ours()) {
            alSourceStop(source_);
            core_->quiet(source_);
            reclaimprocessed(); // a stopped source has processed all it held
        }
        if (active_) {
            active_ = false;
            started_ = false;
            stopowed_ = true;
        }
        playing_ = false;
        nudge();
    }

    bool playing() const override { return playing_; }

  private:
    // With the lock held: the source is alive in the context that is open now.
    bool ours() { return source_ && core_->use() && core_->generation == generation_; }

    // Wakes the thread for a look now.
    void nudge() {
        {
            std::lock_guard wakelock(wakemutex_);
            nudged_ = true;
        }
        wake_.notify_all();
    }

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
            queuedsizes_.push_back(count);
            queuedsamples_ += count;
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
            if (!queuedsizes_.empty()) {
                queuedsamples_ -= queuedsizes_.front();
                queuedsizes_.pop_front();
            }
        }
        queued_ -= processed;
        if (queued_ < 0)
            queued_ = 0;
    }

    enum class event { start, stop };

    // With the lock held: what happened since the last look, in order; returns when to look
    // again (nolook: when a write or a reset asks).
    steadyclock::time_point look(std::vector<event>& events) {
        if (stopowed_) {
            stopowed_ = false;
            events.push_back(event::stop);
        }
        if (!active_)
            return nolook;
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
            if (ours()) {
                reclaimprocessed();
                core_->quiet(source_);
            }
            active_ = false;
            started_ = false;
            playing_ = false;
            events.push_back(event::stop);
            return nolook;
        }
        const auto now = steadyclock::now();
        // A loopback device mixes when it is told to, not as time passes.
        if (!started_ || core_->loopback)
            return now + pollinterval;
        // The offset counts from the first buffer still queued, played ones included; it moves
        // once a mixing period, so the look comes a period and two polls early.
        const auto left =
            std::chrono::duration_cast<steadyclock::duration>(std::chrono::duration<double>(
                static_cast<double>(queuedsamples_ -
                                    std::min(queuedsamples_, static_cast<std::size_t>(offset))) /
                samplerate_));
        return now + std::max<steadyclock::duration>(pollinterval,
                                                     left - core_->mixperiod - 2 * pollinterval);
    }

    void run() {
        pthread_setname_np(pthread_self(), "zov-stream"); // for profilers and benchmarks
        std::vector<event> events;
        auto lookat = nolook;
        for (;;) {
            {
                std::unique_lock lock(wakemutex_);
                const auto woken = [this] { return quit_ || nudged_; };
                if (lookat == nolook)
                    wake_.wait(lock, woken);
                else
                    wake_.wait_until(lock, lookat, woken);
                if (quit_)
                    return;
                nudged_ = false;
            }
            events.clear();
            {
                std::lock_guard lock(alcore::mutex());
                lookat = look(events);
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
    std::deque<std::size_t> queuedsizes_; // the samples of each buffer in the source's queue
    std::size_t queuedsamples_ = 0;       // their sum
    // Guarded by the OpenAL lock.
    bool active_ = false;   // samples were written since the stream was last idle
    bool started_ = false;  // onstart has been reported for them
    bool stopowed_ = false; // a reset ended them and onstop is still to be reported
    std::atomic<bool> playing_{false};

    std::mutex wakemutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    bool nudged_ = false; // a write to an idle stream, or a reset, wants a look at once
    std::thread thread_;
};

} // namespace

std::unique_ptr<pcmstream> makeopenalstream(std::shared_ptr<alcore> core, int samplerate) {
    return std::make_unique<openalstream>(std::move(core), samplerate);
}

} // namespace zov
