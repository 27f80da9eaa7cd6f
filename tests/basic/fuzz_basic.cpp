// libFuzzer target: any bytes as a program. Loading either succeeds or raises basicerror; a loaded
// program then runs for at most a few thousand statements on a host that never waits, and ends at
// END, with a run error or at the statement limit. Nothing else may escape, crash or leak.
// Its files stay in the working folder (a scratch one) and the folders below it: the statements
// that delete, rename and change folders run, but never outside.
#include "basic/basic.h"
#include "basic/filenames.h"
#include "runtime/host.h"
#include "runtime/screen.h"
#include "runtime/services.h"
#include "runtime/stack.h"

#include <cstdint>
#include <string_view>

namespace {

// Time passes at once: a timer fires at the next wait, nothing sleeps, no key ever comes.
class instantloop final : public zov::eventloop {
  public:
    void delivermessages() override {}
    void waitmessages(int) override {
        if (handler_) {
            const auto handler = std::move(handler_);
            handler_ = nullptr;
            handler();
        }
    }
    void pausems(int, const std::function<bool()>&) override {}
    void holdinput(bool) override {}
    bool inputheld() override { return false; }
    void starttimer(int, std::function<void()> handler) override { handler_ = std::move(handler); }
    void stoptimer() override { handler_ = nullptr; }
    void post(std::function<void()>) override {}

  private:
    std::function<void()> handler_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static instantloop loop;
    zov::setloop(&loop);
    zov::soundsallowed = false;
    zov::basic::confinefilenames(true);
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    zov::basic::loadedprogram loaded;
    try {
        loaded = zov::basic::loadprogram(source);
    } catch (const zov::basic::basicerror&) {
        return 0;
    }
    zov::basic::runoptions options;
    options.statementlimit = 5000;
    try {
        zov::basic::runprogram(*loaded, options);
    } catch (const zov::basic::basicerror&) {
    }
    if (!zov::stackempty())
        __builtin_trap(); // every run leaves the return-line stack empty
    return 0;
}
