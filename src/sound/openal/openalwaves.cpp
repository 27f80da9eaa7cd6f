#include "sound/openal/openalwaves.h"

#include "runtime/ansi.h"
#include "sound/openal/openalcore.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace zov {

namespace {

constexpr int waitstepms = 10;

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

float gainof(int millibels) {
    if (millibels <= -10000)
        return 0.0f;
    return static_cast<float>(std::pow(10.0, millibels / 2000.0));
}

} // namespace

openalwave::openalwave(std::shared_ptr<alcore> core, wavedata data)
    : core_(std::move(core)), data_(std::move(data)), hertz_(data_.samplerate) {
    std::lock_guard lock(alcore::mutex());
    ready(); // prepared on the device now, if it is open
}

openalwave::~openalwave() {
    std::lock_guard lock(alcore::mutex());
    forgetstale();
    if (!core_->use())
        return;
    for (copy& c : copies_) {
        alSourceStop(c.source);
        core_->quiet(c.source);
        alDeleteSources(1, &c.source);
    }
    if (buffer_)
        alDeleteBuffers(1, &buffer_);
}

void openalwave::forgetstale() {
    if (generation_ != core_->generation || !core_->context) {
        // The context that owned them is gone, and with it the sources and the buffer.
        copies_.clear();
        buffer_ = 0;
        generation_ = core_->generation;
    }
}

bool openalwave::ready() {
    forgetstale();
    if (!core_->use())
        return false;
    if (buffer_)
        return true;
    alGetError();
    alGenBuffers(1, &buffer_);
    if (alGetError() != AL_NO_ERROR) {
        buffer_ = 0;
        return false;
    }
    alBufferData(buffer_, AL_FORMAT_MONO16, data_.samples.data(),
                 static_cast<ALsizei>(data_.samples.size() * sizeof(std::int16_t)),
                 data_.samplerate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer_);
        buffer_ = 0;
        return false;
    }
    return true;
}

ALint openalwave::state(ALuint source) {
    ALint value = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &value);
    return value;
}

void openalwave::applyto(ALuint source) {
    alSourcef(source, AL_PITCH, static_cast<float>(static_cast<double>(hertz_) / data_.samplerate));
    alSourcef(source, AL_GAIN, gainof(millibels_));
}

void openalwave::setlooped(bool looped) {
    if (looped == looped_)
        return;
    stop();
    looped_ = looped;
}

void openalwave::setfrequency(int hertz) {
    if (hertz <= 0)
        return;
    hertz_ = hertz;
    std::lock_guard lock(alcore::mutex());
    if (!ready())
        return;
    for (copy& c : copies_)
        applyto(c.source);
}

void openalwave::setvolume(int millibels) {
    millibels_ = std::clamp(millibels, -10000, 0);
    std::lock_guard lock(alcore::mutex());
    if (!ready())
        return;
    for (copy& c : copies_)
        applyto(c.source);
}

openalwave::copy* openalwave::choosecopy() {
    if (looped_) {
        // A looped wave has one buffer and restarts it: its other copies fall silent.
        for (std::size_t i = 1; i < copies_.size(); ++i) {
            alSourceStop(copies_[i].source);
            core_->quiet(copies_[i].source);
        }
        if (!copies_.empty())
            return &copies_.front();
    } else {
        for (copy& c : copies_)
            if (state(c.source) != AL_PLAYING)
                return &c;
    }
    if (maxplayingcount_ == 0 || copies_.size() < static_cast<std::size_t>(maxplayingcount_)) {
        ALuint source = 0;
        alGetError();
        alGenSources(1, &source);
        if (alGetError() == AL_NO_ERROR) {
            setupsource(source);
            alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer_));
            copies_.push_back({source, 0});
            return &copies_.back();
        }
    }
    // Full, or the device has no more sources: the oldest copy starts again.
    if (copies_.empty())
        return nullptr;
    return &*std::min_element(copies_.begin(), copies_.end(), [](const copy& a, const copy& b) {
        return a.startorder < b.startorder;
    });
}

void openalwave::play(bool wait) {
    ALuint source = 0;
    {
        std::lock_guard lock(alcore::mutex());
        if (!ready())
            return;
        copy* chosen = choosecopy();
        if (!chosen)
            return;
        source = chosen->source;
        chosen->startorder = ++plays_;
        alSourceStop(source); // so that play starts from the first sample
        alSourcei(source, AL_LOOPING, looped_ ? AL_TRUE : AL_FALSE);
        applyto(source);
        core_->keepawake(source, looped_ ? -1.0 : lengthseconds());
        alSourcePlay(source);
    }
    if (!wait || looped_)
        return;
    // However the device fares, the wait ends soon after the wave's own length. It sleeps through
    // that length at once, then looks every step until the device has played the last sample.
    const double seconds = lengthseconds();
    const long long maxsteps = static_cast<long long>(seconds * 1000 / waitstepms) + 100;
    int stepms = std::max(1, static_cast<int>(seconds * 1000));
    for (long long step = 0; step < maxsteps; ++step) {
        core_->waitstep(stepms);
        stepms = waitstepms;
        std::lock_guard lock(alcore::mutex());
        if (!core_->use() || generation_ != core_->generation || state(source) != AL_PLAYING)
            return;
    }
}

void openalwave::stop() {
    std::lock_guard lock(alcore::mutex());
    forgetstale();
    if (!core_->use())
        return;
    for (copy& c : copies_) {
        alSourceStop(c.source);
        core_->quiet(c.source);
    }
}

openalwavelist::openalwavelist(openaldevice& device) : core_(device.core()) {}

openalwave& openalwavelist::find(const std::string& name) {
    const auto found = byname_.find(lowercase(name));
    if (found == byname_.end())
        throw error("Wave '" + name + "' not found");
    return *found->second;
}

void openalwavelist::replace(std::vector<wavedata> waves) {
    byname_.clear();
    waves_.clear();
    for (wavedata& data : waves) {
        const std::string key = lowercase(data.name);
        waves_.push_back(std::make_unique<openalwave>(core_, std::move(data)));
        byname_[key] = waves_.back().get();
    }
}

void loadsoundbank(openalwavelist& list, const std::string& path) {
    list.replace(readsoundbank(path));
}

} // namespace zov
