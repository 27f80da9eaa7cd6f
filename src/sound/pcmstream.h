#pragma once
// A stream of 16-bit mono samples played as they come, for a speech synthesiser's output.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace zov {

class pcmstream {
  public:
    virtual ~pcmstream() = default;
    // Thread-safe. Queues samples to play after those already queued; starts playing when idle.
    virtual void write(const std::int16_t* samples, std::size_t count) = 0;
    // Thread-safe. Stops at once and drops everything queued: the output is silent from the next
    // mixing period on, and onstop follows.
    virtual void reset() = 0;
    // True from the first write until the last queued sample has been played, or until reset.
    virtual bool playing() const = 0;
    // Called from the stream's own thread: when the first sample after an idle time reaches the
    // output, and when the last queued sample has been played or the stream was reset.
    // Set both before the first write.
    std::function<void()> onstart;
    std::function<void()> onstop;
};

} // namespace zov
