#pragma once
// The runtime's event loop with its holds of user input counted. The window hands this in as the
// loop, around the real one, so that it can find a moment in the middle of a run where a modal
// window may be shown: one shown while input is held would get none of its keys, and the keys
// held for the run would reach the modal window instead of the run.
#include "runtime/host.h"

#include <functional>
#include <vector>

namespace zov {

class holdwatch final : public eventloop {
  public:
    // Every call goes to `watched`, which must outlive this.
    explicit holdwatch(eventloop& watched) : watched_(watched) {}

    void delivermessages() override { watched_.delivermessages(); }
    void waitmessages(int timeoutms) override { watched_.waitmessages(timeoutms); }
    void pausems(int durationms, const std::function<bool()>& done) override {
        watched_.pausems(durationms, done);
    }
    using eventloop::pausems;
    void holdinput(bool hold) override;
    // Also true while input is held and keys taken before the hold could see them (app/keytap.h)
    // wait: a wait inside a key's handler ends early for them as for the keys the hold keeps.
    bool inputheld() override {
        return watched_.inputheld() || (holds_ > 0 && keyswaiting && keyswaiting());
    }
    void starttimer(int intervalms, std::function<void()> handler) override {
        watched_.starttimer(intervalms, std::move(handler));
    }
    void stoptimer() override { watched_.stoptimer(); }
    void post(std::function<void()> call) override { watched_.post(std::move(call)); }

    // Runs `call` on the main thread from a later delivery of posted calls at which no input is
    // held: the next one when input is not held then, else one after the outermost hold has
    // ended, and after the input it held has been posted again (so that input comes first).
    void whenfree(std::function<void()> call);
    bool held() const { return holds_ > 0; }
    // Whether keys taken elsewhere wait to be handled.
    std::function<bool()> keyswaiting;

  private:
    eventloop& watched_;
    int holds_ = 0;
    std::vector<std::function<void()>> waiting_;
};

} // namespace zov
