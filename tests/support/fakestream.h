/*
 * Moves written samples from a queue to a vector on a worker thread, at most one block per
 * wake-up. write() and reset() only change the queue and flags under the lock and leave a start or
 * stop notice owed. run() settles it by calling onstart or onstop, so these handlers run on the
 * worker thread. The stream counts as playing from a write until its queue runs dry or is reset.
 */
#pragma once
// A sample stream that plays into memory on a thread of its own, about ten times faster than
// real time, so engine tests can listen to what reached the output and when.
#include "sound/pcmstream.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace zovtest {

class fakestream final : public zov::pcmstream {
  public:
    static constexpr std::size_t block = 256; // samples played per millisecond

    fakestream() : thread_([this] { run(); }) {}
    // Samples still queued are dropped. join() also waits for a handler that is running.
    ~fakestream() override {
        {
            std::lock_guard lock(m_);
            ending_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void write(const std::int16_t* samples, std::size_t count) override {
        {
            std::lock_guard lock(m_);
            queued_.insert(queued_.end(), samples, samples + count);
            written_ += count;
            // Only the first write after silence owes a start; later ones just extend the queue.
            if (!playing_) {
                playing_ = true;
                startowed_ = true;
            }
        }
        wake_.notify_all();
    }
    void reset() override {
        {
            std::lock_guard lock(m_);
            queued_.clear();
            // Marks where the output stands now, for outputafterreset().
            resetat_ = output_.size();
            if (playing_) {
                playing_ = false;
                stopowed_ = true;
            }
        }
        wake_.notify_all();
    }
    bool playing() const override {
        std::lock_guard lock(m_);
        return playing_;
    }

    // Everything played so far, and what was written.
    std::vector<std::int16_t> output() const {
        std::lock_guard lock(m_);
        return output_;
    }
    std::size_t written() const {
        std::lock_guard lock(m_);
        return written_;
    }
    // Samples played since the last reset.
    std::vector<std::int16_t> outputafterreset() const {
        std::lock_guard lock(m_);
        return {output_.begin() + static_cast<std::ptrdiff_t>(resetat_), output_.end()};
    }
    // Leaves the queue and the playing state alone, so a sound in progress goes on into the
    // emptied output.
    void clear() {
        std::lock_guard lock(m_);
        output_.clear();
        written_ = 0;
        resetat_ = 0;
    }

  private:
    void run() {
        std::unique_lock lock(m_);
        for (;;) {
            // Wakes after a millisecond or on a notice, and either way plays one block: 600
            // samples take three passes of 256, 256 and 88.
            wake_.wait_for(lock, std::chrono::milliseconds(1));
            if (ending_)
                return;
            bool start = false;
            bool stop = std::exchange(stopowed_, false);
            if (playing_ && !queued_.empty()) {
                start = std::exchange(startowed_, false);
                const std::size_t n = std::min(block, queued_.size());
                output_.insert(output_.end(), queued_.begin(),
                               queued_.begin() + static_cast<std::ptrdiff_t>(n));
                queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(n));
                if (queued_.empty()) {
                    playing_ = false;
                    stop = true;
                }
            }
            // Handlers may call write() or reset(), which take this same non-recursive mutex.
            lock.unlock();
            if (start && onstart)
                onstart();
            if (stop && onstop)
                onstop();
            lock.lock();
        }
    }

    mutable std::mutex m_;
    std::condition_variable wake_;
    std::deque<std::int16_t> queued_;
    std::vector<std::int16_t> output_;
    std::size_t written_ = 0;
    std::size_t resetat_ = 0;
    bool playing_ = false;
    bool startowed_ = false;
    bool stopowed_ = false;
    bool ending_ = false;
    // Declared last, so every member that run() uses is initialised before the thread starts.
    std::thread thread_;
};

// Root mean square, a measure of loudness: {3, -3} gives 3. Empty input gives 0 instead of a
// division by zero.
inline double rms(const std::vector<std::int16_t>& samples) {
    if (samples.empty())
        return 0;
    double sum = 0;
    for (const std::int16_t s : samples)
        sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

inline std::size_t nonzero(const std::vector<std::int16_t>& samples) {
    std::size_t n = 0;
    for (const std::int16_t s : samples)
        n += s != 0;
    return n;
}

} // namespace zovtest
