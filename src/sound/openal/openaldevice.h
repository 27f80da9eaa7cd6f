#pragma once
// The sound device over OpenAL Soft. The application opens the default output device at start-up;
// tests open a loopback device that plays nothing by itself and render its mix into memory.
#include "sound/pcmstream.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace zov {

struct alcore;

class openaldevice {
  public:
    openaldevice();
    // Closes the device; waves and streams made on it become silent (they may outlive it).
    ~openaldevice();
    openaldevice(const openaldevice&) = delete;
    openaldevice& operator=(const openaldevice&) = delete;

    // Opens the default output device. Raises zov::error with the reason when there is none
    // (no sound card, no driver); the device then stays uninitialised and never crashes.
    void initialise();
    // Opens a loopback device mixing mono float samples at `samplerate`; nothing plays until
    // render() is called, and a waiting play renders what it waits for.
    void initialiseloopback(int samplerate = 44100);
    // Closes the device; does nothing when it is not open.
    void finalise();
    // While false, waves neither play nor stop, and streams end at once.
    bool initialised() const;
    bool loopback() const;
    int samplerate() const;
    // True while the device's mixing is paused because nothing has played for a short while
    // (output devices only); any play or stream write resumes it first.
    bool paused() const;

    // Loopback only: mixes `frames` samples (mono) and keeps them for takecaptured().
    void render(std::size_t frames);
    // Loopback only: every sample mixed since the last call, by render() or by a waiting play.
    std::vector<float> takecaptured();

    // A stream of 16-bit mono samples at `samplerate`, with a thread that reports its start and
    // end. On a device that is not initialised its samples end at once (onstart, then onstop).
    std::unique_ptr<pcmstream> makestream(int samplerate);

    // For the wave list: the state shared with everything made on this device.
    const std::shared_ptr<alcore>& core() const { return core_; }

  private:
    std::shared_ptr<alcore> core_;
};

} // namespace zov
