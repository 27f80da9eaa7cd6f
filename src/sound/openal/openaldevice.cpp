#define AL_ALEXT_PROTOTYPES
#include "sound/openal/openaldevice.h"

#include "runtime/ansi.h"
#include "runtime/host.h"
#include "sound/openal/openalcore.h"

#include <AL/alext.h>

#include <pthread.h>

#include <algorithm>
#include <string>

namespace zov {

namespace {

// How long everything must have been still before the device pauses: long enough that a game's
// run of clicks and notes keeps the device going, short enough that a key wait soon costs nothing.
// A source still playing after its own end (the mixer runs a period behind) is looked at again
// after `lateinterval`.
constexpr auto idlebeforepause = std::chrono::milliseconds(200);
constexpr auto lateinterval = std::chrono::milliseconds(50);

using steadyclock = std::chrono::steady_clock;
constexpr auto noend = steadyclock::time_point::max();

} // namespace

std::unique_ptr<pcmstream> makeopenalstream(std::shared_ptr<alcore> core, int samplerate);

std::mutex& alcore::mutex() {
    static std::mutex instance;
    return instance;
}

bool alcore::use() {
    if (!context)
        return false;
    if (alcGetCurrentContext() != context)
        alcMakeContextCurrent(context);
    return true;
}

void alcore::renderlocked(std::size_t frames) {
    if (!context || !loopback || frames == 0)
        return;
    const std::size_t start = captured.size();
    captured.resize(start + frames);
    alcRenderSamplesSOFT(device, captured.data() + start, static_cast<ALCsizei>(frames));
}

void alcore::waitstep(int ms) {
    {
        std::lock_guard lock(mutex());
        if (loopback)
            renderlocked(static_cast<std::size_t>(samplerate) * static_cast<std::size_t>(ms) /
                         1000);
    }
    loop().pausems(ms);
}

void alcore::keepawake(ALuint source, double seconds) {
    if (!canpause)
        return;
    if (paused) {
        alcDeviceResumeSOFT(device);
        paused = false;
        watcherwake.notify_all(); // it sleeps without a timeout while the device is paused
    }
    const auto now = steadyclock::now();
    const auto endsby = seconds < 0 ? noend
                                    : now + std::chrono::duration_cast<steadyclock::duration>(
                                                std::chrono::duration<double>(seconds));
    const auto found = std::find_if(sounding.begin(), sounding.end(),
                                    [&](const soundingsource& s) { return s.source == source; });
    if (found != sounding.end())
        found->endsby = endsby;
    else
        sounding.push_back({source, endsby});
    lastsound = std::max(lastsound, endsby == noend ? now : endsby);
}

void alcore::quiet(ALuint source) {
    if (!canpause)
        return;
    const auto found = std::find_if(sounding.begin(), sounding.end(),
                                    [&](const soundingsource& s) { return s.source == source; });
    if (found == sounding.end())
        return;
    const auto now = steadyclock::now();
    lastsound = std::max(lastsound, std::min(found->endsby, now));
    // A source without an end of its own is what the watcher may be waiting for without a
    // timeout; one that ends by itself is looked at when its time comes.
    if (found->endsby == noend) {
        found->endsby = now;
        watcherwake.notify_all();
    }
}

void alcore::startwatcher() {
    if (!canpause)
        return;
    lastsound = steadyclock::now();
    watcher = std::thread([this, mine = generation] {
        pthread_setname_np(pthread_self(), "zov-soundwatch"); // for profilers and benchmarks
        std::unique_lock lock(mutex());
        auto nextlook = lastsound + idlebeforepause;
        for (;;) {
            if (paused || nextlook == noend)
                watcherwake.wait(lock);
            else
                watcherwake.wait_until(lock, nextlook);
            if (!context || generation != mine)
                return;
            if (paused || !use())
                continue;
            const auto now = steadyclock::now();
            std::erase_if(sounding, [&](const soundingsource& s) {
                ALint state = AL_STOPPED; // a deleted source counts as stopped
                alGetSourcei(s.source, AL_SOURCE_STATE, &state);
                if (state == AL_PLAYING)
                    return false;
                lastsound = std::max(lastsound, std::min(s.endsby, now));
                return true;
            });
            alGetError(); // the error a deleted source left
            const bool endless =
                std::any_of(sounding.begin(), sounding.end(),
                            [](const soundingsource& s) { return s.endsby == noend; });
            if (endless) {
                nextlook = noend; // quiet() wakes it
            } else if (!sounding.empty()) {
                // Played past its own end: the mixer has not reached it yet.
                nextlook = std::max(lastsound + idlebeforepause, now + lateinterval);
            } else if (now - lastsound >= idlebeforepause) {
                alcDevicePauseSOFT(device);
                paused = true;
                nextlook = noend;
            } else {
                nextlook = lastsound + idlebeforepause;
            }
        }
    });
}

void setupsource(ALuint source) {
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0);
}

openaldevice::openaldevice() : core_(std::make_shared<alcore>()) {}

openaldevice::~openaldevice() {
    finalise();
}

namespace {

// True for OpenAL's wave output, which records the mix to a file: paused, it would leave the
// silences out of the recording, and it rewrites the file when it starts again.
bool writesfile(ALCdevice* device) {
    const ALCchar* name = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
    return name && std::string(name) == "Wave File Writer";
}

// Opens a context on `device` and makes it the core's; closes the device and raises on failure.
void opencontext(alcore& core, ALCdevice* device, const ALCint* attributes, bool loopback,
                 int samplerate) {
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        const ALCenum code = alcGetError(device);
        alcCloseDevice(device);
        throw error("The sound device cannot be used: " +
                    std::string(alcGetString(nullptr, code) ? alcGetString(nullptr, code) : "?"));
    }
    if (!alcMakeContextCurrent(context)) {
        alcDestroyContext(context);
        alcCloseDevice(device);
        throw error("The sound device cannot be used: its context cannot be made current");
    }
    core.device = device;
    core.context = context;
    core.loopback = loopback;
    core.samplerate = samplerate;
    ALCint refresh = 0; // periods a second
    alcGetIntegerv(device, ALC_REFRESH, 1, &refresh);
    core.mixperiod = std::chrono::microseconds(refresh > 0 ? 1000000 / refresh : 50000);
    core.captured.clear();
    ++core.generation;
    core.canpause =
        !loopback && !writesfile(device) && alcIsExtensionPresent(device, "ALC_SOFT_pause_device");
    core.paused = false;
    core.sounding.clear();
    core.startwatcher();
}

} // namespace

void openaldevice::initialise() {
    std::lock_guard lock(alcore::mutex());
    if (core_->context)
        return;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
        throw error("No sound device can be opened: this computer has no working audio output");
    ALCint rate = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    // No output limiter: it reckons a gain for every sample it sends out, which costs a key wait
    // full of clicks three percent of a core. The signals peak at 0.6 to 0.7 of full scale; only
    // a loud signal over loud speech can reach full scale, and then the mix clips, as a plain
    // mixer does.
    const ALCint attributes[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
    opencontext(*core_, device, attributes, false, rate > 0 ? rate : 44100);
}

void openaldevice::initialiseloopback(int samplerate) {
    std::lock_guard lock(alcore::mutex());
    if (core_->context)
        return;
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device)
        throw error("The loopback sound device cannot be opened");
    if (!alcIsRenderFormatSupportedSOFT(device, samplerate, ALC_MONO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device);
        throw error("The loopback sound device cannot mix mono samples at " +
                    std::to_string(samplerate) + " Hz");
    }
    // Mono, so a centred source is heard at its own level; no limiter or HRTF to bend levels.
    const ALCint attributes[] = {ALC_FREQUENCY,
                                 samplerate,
                                 ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_MONO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
                                 0};
    opencontext(*core_, device, attributes, true, samplerate);
}

void openaldevice::finalise() {
    std::thread watcher;
    {
        std::lock_guard lock(alcore::mutex());
        if (!core_->context)
            return;
        if (alcGetCurrentContext() == core_->context)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(core_->context);
        alcCloseDevice(core_->device);
        core_->context = nullptr;
        core_->device = nullptr;
        core_->loopback = false;
        core_->canpause = false;
        core_->paused = false;
        core_->sounding.clear();
        // It sees the closed context as soon as it has the lock, and ends.
        watcher = std::move(core_->watcher);
        core_->watcherwake.notify_all();
    }
    if (watcher.joinable())
        watcher.join();
}

bool openaldevice::initialised() const {
    std::lock_guard lock(alcore::mutex());
    return core_->context != nullptr;
}

bool openaldevice::loopback() const {
    std::lock_guard lock(alcore::mutex());
    return core_->loopback;
}

bool openaldevice::paused() const {
    std::lock_guard lock(alcore::mutex());
    return core_->paused;
}

int openaldevice::samplerate() const {
    std::lock_guard lock(alcore::mutex());
    return core_->samplerate;
}

void openaldevice::render(std::size_t frames) {
    std::lock_guard lock(alcore::mutex());
    core_->renderlocked(frames);
}

std::vector<float> openaldevice::takecaptured() {
    std::lock_guard lock(alcore::mutex());
    std::vector<float> samples;
    samples.swap(core_->captured);
    return samples;
}

std::unique_ptr<pcmstream> openaldevice::makestream(int samplerate) {
    return makeopenalstream(core_, samplerate);
}

} // namespace zov
