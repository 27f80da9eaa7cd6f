#pragma once
// A real event loop for engine tests: posted calls run on the test's thread, a wait blocks
// until one is posted, and the sink records what arrived, when and on which thread.
#include "runtime/host.h"
#include "speech/ttsengine.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zovtest {

class blockingloop final : public zov::eventloop {
  public:
    blockingloop() { zov::setloop(this); }
    ~blockingloop() override { zov::setloop(nullptr); }

    void delivermessages() override {
        std::deque<std::function<void()>> calls;
        {
            std::lock_guard lock(m_);
            calls.swap(posted_);
        }
        for (auto& call : calls)
            call();
    }
    void waitmessages(int timeoutms) override {
        {
            std::unique_lock lock(m_);
            const auto ready = [&] { return !posted_.empty(); };
            if (timeoutms < 0)
                wake_.wait(lock, ready);
            else
                wake_.wait_for(lock, std::chrono::milliseconds(timeoutms), ready);
        }
        delivermessages();
    }
    void pausems(int durationms, const std::function<bool()>&) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(durationms));
    }
    void holdinput(bool) override {}
    bool inputheld() override { return false; }
    void starttimer(int, std::function<void()>) override {}
    void stoptimer() override {}
    void post(std::function<void()> call) override {
        {
            std::lock_guard lock(m_);
            posted_.push_back(std::move(call));
        }
        wake_.notify_all();
    }

    // Delivers messages until `done` or until `limitms` passed; returns `done()`.
    bool rununtil(const std::function<bool()>& done, int limitms = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitms);
        delivermessages();
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            waitmessages(static_cast<int>(left.count()));
        }
        return true;
    }

  private:
    std::mutex m_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> posted_;
};

// Records "start" and "stop" and whether each came on the thread that made the sink.
class recordingsink final : public zov::ttsnotifysink {
  public:
    std::vector<std::string> events;
    bool offmainthread = false;
    void AttribChanged(std::uint32_t) override {}
    void AudioStart(std::uint64_t) override { note("start"); }
    void AudioStop(std::uint64_t) override { note("stop"); }
    void Visual(std::uint64_t, char, char, std::uint32_t) override {}
    int count(const std::string& what) const {
        return static_cast<int>(std::count(events.begin(), events.end(), what));
    }

  private:
    void note(const char* what) {
        events.push_back(what);
        offmainthread = offmainthread || std::this_thread::get_id() != mainthread_;
    }
    std::thread::id mainthread_ = std::this_thread::get_id();
};

} // namespace zovtest
