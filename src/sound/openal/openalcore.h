#pragma once
// Inside the OpenAL layer: the state that the device, its waves and its streams share. Waves and
// streams hold it by shared pointer, so that freeing the device before them leaves them silent
// instead of dangling.
#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace zov {

struct alcore {
    // Every OpenAL call of the process runs under this one lock: the current context is
    // process-wide, and the streams' threads call OpenAL too.
    static std::mutex& mutex();

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    int samplerate = 0;
    // How much an output device mixes at a time: a source's state and offset change only once
    // a period.
    std::chrono::steady_clock::duration mixperiod{};
    // Counts openings, so a wave or stream can tell that its sources belong to an older context.
    std::uint64_t generation = 0;
    // What a loopback device has mixed and nobody has taken yet.
    std::vector<float> captured;

    // An output device mixes all the time, silence too, which costs CPU while the game only
    // waits for keys; so it is paused when nothing has sounded for a while. Loopback devices
    // are never paused: their mixing is driven by hand.
    bool canpause = false; // the device can pause (and is not a loopback device)
    bool paused = false;   // its mixing is paused now
    // Sources started since the watcher last found them stopped, each with the time by which it
    // ends by itself (time_point::max() for one that plays until it is stopped).
    struct soundingsource {
        ALuint source;
        std::chrono::steady_clock::time_point endsby;
    };
    std::vector<soundingsource> sounding;
    // When the last sound ended, or the one-shot sounds started so far will have ended.
    std::chrono::steady_clock::time_point lastsound;
    // Pauses the device once everything has been still for a while. It looks at `sounding` only
    // when that time may have come, or when a source without an end of its own was stopped;
    // waits on `watcherwake` with the OpenAL lock, and ends once the context it began with is
    // closed.
    std::thread watcher;
    std::condition_variable watcherwake;

    // With the lock held: true when the context is open, and then made current.
    bool use();
    // With the lock held: mixes `frames` samples of a loopback device into `captured`.
    void renderlocked(std::size_t frames);
    // With the lock held, before `source` starts to play: resumes a paused device, so that not a
    // sample is lost, and keeps it running until the source has stopped. `seconds` is how long
    // the source plays by itself; a negative number means until it is stopped (a looped wave, a
    // stream), and then whoever stops it, or finds it ended, calls quiet().
    void keepawake(ALuint source, double seconds);
    // With the lock held: `source` was stopped, deleted, or found to have played all it had.
    void quiet(ALuint source);
    // With the lock held, on an open device that can pause: starts the watcher.
    void startwatcher();
    // One step of a waiting play: a pause of `ms` on the host loop (it delivers everything but
    // user input); a loopback device mixes that much meanwhile, since nothing else makes it play.
    void waitstep(int ms);
};

// A source that plays in the listener's place at full, undistanced gain.
void setupsource(ALuint source);

} // namespace zov
