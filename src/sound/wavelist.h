#pragma once
// The bank of named waves that every sound of the terminal is played from. The application binds
// it to the sound device; tests bind a recording list or the real one on a loopback device.
#include <string>

namespace zov {

class wave {
  public:
    virtual ~wave() = default;
    virtual const std::string& name() const = 0;
    // A change of the flag stops the wave's playing copies first.
    virtual void setlooped(bool looped) = 0;
    virtual bool looped() const = 0;
    // Playback rate in samples per second, applied at once; a rate the device refuses is ignored.
    virtual void setfrequency(int hertz) = 0;
    // Hundredths of a decibel: 0 full, -10000 silent.
    virtual void setvolume(int millibels) = 0;
    // A looped wave restarts and loops until stopped. Any other wave plays on a copy that is not
    // playing, so plays overlap. With `wait` the call returns when that copy has ended, sleeping
    // meanwhile without delivering window messages. Does nothing while the device is not ready.
    virtual void play(bool wait) = 0;
    // Stops every playing copy. Does nothing while the device is not ready.
    virtual void stop() = 0;
};

class wavelist {
  public:
    virtual ~wavelist() = default;
    // The wave of that name, compared without regard to case; raises zov::error
    // "Wave '<name>' not found" when the bank has none.
    virtual wave& find(const std::string& name) = 0;
};

// The wave list of the main window, or nullptr while there is none. The runtime's tones, beeps
// and clicks play from it; playing without one raises an error that says why: the reason given
// with setmainwavelist (the sound bank could not be loaded, and what is wrong with it), otherwise
// that there is no sound device.
extern wavelist* mainwavelist;
extern std::string whynomainwavelist;
void setmainwavelist(wavelist* list, std::string whynone = {});

} // namespace zov
