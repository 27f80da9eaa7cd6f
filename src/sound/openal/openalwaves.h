#pragma once
// The wave list over OpenAL Soft: the bank's waves, found by name, each playing on as many
// sources ("copies") as overlapping plays need.
#include "sound/openal/openaldevice.h"
#include "sound/soundbank.h"
#include "sound/wavelist.h"

#include <AL/al.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zov {

struct alcore;

class openalwave final : public wave {
  public:
    openalwave(std::shared_ptr<alcore> core, wavedata data);
    ~openalwave() override;
    openalwave(const openalwave&) = delete;
    openalwave& operator=(const openalwave&) = delete;

    const std::string& name() const override { return data_.name; }
    void setlooped(bool looped) override;
    bool looped() const override { return looped_; }
    // Rates of 0 or less are refused and ignored; the rate of the wave's samples at first.
    void setfrequency(int hertz) override;
    int frequency() const { return hertz_; }
    // Held to -10000 (silent) to 0 (the samples as they are).
    void setvolume(int millibels) override;
    int volume() const { return millibels_; }
    // A wait returns when the copy has ended, testing every 10 ms while the thread sleeps. A
    // looped wave never ends, so a wait for one returns at once rather than hang the terminal.
    void play(bool wait) override;
    void stop() override;

    // How many copies may play at once; 0 (the default) for as many as the device gives. When
    // all may play and all do, the copy that started first starts again.
    void setmaxplayingcount(int count) { maxplayingcount_ = count < 0 ? 0 : count; }
    int maxplayingcount() const { return maxplayingcount_; }
    const wavedata& data() const { return data_; }

  private:
    struct copy {
        ALuint source = 0;
        unsigned long long startorder = 0;
    };
    bool ready();       // with the lock: the device is open and the buffer is made
    void forgetstale(); // with the lock: drops sources of a context that has closed
    copy* choosecopy(); // with the lock
    void applyto(ALuint source);
    double lengthseconds() const { return static_cast<double>(data_.samples.size()) / hertz_; }
    ALint state(ALuint source);

    std::shared_ptr<alcore> core_;
    wavedata data_;
    ALuint buffer_ = 0;
    std::uint64_t generation_ = 0;
    std::vector<copy> copies_;
    unsigned long long plays_ = 0;
    bool looped_ = false;
    int hertz_;
    int millibels_ = 0;
    int maxplayingcount_ = 0;
};

class openalwavelist final : public wavelist {
  public:
    // Bound to `device` for good; the list may outlive it (it then goes silent).
    explicit openalwavelist(openaldevice& device);
    openalwave& find(const std::string& name) override;
    // Replaces every wave of the list by these.
    void replace(std::vector<wavedata> waves);
    std::size_t size() const { return waves_.size(); }

  private:
    std::shared_ptr<alcore> core_;
    std::vector<std::unique_ptr<openalwave>> waves_;
    std::map<std::string, openalwave*> byname_; // lower-case names
};

// Replaces the list's waves by those of the bank file at `path` (see soundbank.h). On an error
// (a file that cannot be read, a damaged archive or wave, named in the message) the list keeps
// the waves it had.
void loadsoundbank(openalwavelist& list, const std::string& path);

} // namespace zov
