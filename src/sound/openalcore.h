#pragma once
// Inside the OpenAL layer: the state that the device, its waves and its streams share. Waves and
// streams hold it by shared pointer, so that freeing the device before them leaves them silent
// instead of dangling.
#include <AL/al.h>
#include <AL/alc.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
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
    // Counts openings, so a wave or stream can tell that its sources belong to an older context.
    std::uint64_t generation = 0;
    // What a loopback device has mixed and nobody has taken yet.
    std::vector<float> captured;

    // With the lock held: true when the context is open, and then made current.
    bool use();
    // With the lock held: mixes `frames` samples of a loopback device into `captured`.
    void renderlocked(std::size_t frames);
    // One step of a waiting play: sleeps `ms` on the host loop, without delivering messages;
    // a loopback device mixes that much meanwhile, since nothing else makes it play.
    void waitstep(int ms);
};

// A source that plays in the listener's place at full, undistanced gain.
void setupsource(ALuint source);

} // namespace zov
