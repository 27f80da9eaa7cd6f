#pragma once
// The braille display through a BRLTTY server and its client library, BrlAPI. One thread of its own
// holds the connection: it connects, takes the display (BrlAPI's tty mode, on the path of the
// session's virtual terminal), writes the cells in Windows-1250 with the cursor as dots 7 and 8,
// and waits for the display's keys and for new requests at once (poll on the connection and a
// pipe). So a server that is slow or gone never holds up the terminal.
#include "braille/brailledisplay.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace zov {

class brlapidisplay final : public brailledisplay {
  public:
    // `host` as BrlAPI names servers (":1", "localhost:0"); empty: BRLAPI_HOST or the default.
    explicit brlapidisplay(std::string host = {});
    // Gives the display back, closes the connection and ends the thread.
    ~brlapidisplay() override;

    void take() override;
    void release() override;
    void close() override;
    void show(const ansistring& cells, int cursor) override;

  private:
    enum class wish { closed, released, taken };
    void ask(wish wanted);
    void wake();
    void run();

    std::string host_;
    std::mutex mutex_;
    wish wish_ = wish::closed;
    // A take() since the last failed connection: try again.
    bool retry_ = false;
    std::optional<std::pair<ansistring, int>> pending_;
    bool stopping_ = false;
    int wakepipe_[2] = {-1, -1};
    std::thread worker_;
};

// The terminal's meaning of a BrlAPI key code, or nothing for keys it does not use.
std::optional<braillekey> braillekeyof(std::uint64_t code);

} // namespace zov
