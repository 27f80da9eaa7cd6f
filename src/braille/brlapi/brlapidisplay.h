#pragma once
// The braille display through a BRLTTY server and its client library, BrlAPI. One thread of its own
// holds the connection: it connects, takes the display (BrlAPI's tty mode, on the path of the
// session's virtual terminal), writes the cells in Windows-1250 with the cursor as dots 7 and 8,
// and waits for the display's keys and for new requests at once (poll on the connection and a
// pipe). While the display is wanted and no server is connected, it tries again after a pause that
// grows up to `brlapitiming::longestpause`, so a server started later is found by itself.
//
// BrlAPI waits without limit for a server that accepts and never answers (one stopped, or not a
// braille server at all). A second thread watches the calls: one that is not answered within
// `brlapitiming::answer` is reported, and on an open connection its socket is shut, which ends the
// call with an error. The display's destructor waits a bounded time for the threads and leaves a
// thread that is still caught in a call behind: it ends by itself when the call does, and touches
// neither the display nor its callbacks again.
#include "braille/brailledisplay.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zov {

struct brlapitiming {
    // How long the server may take to answer a request.
    std::chrono::milliseconds answer{2000};
    // The pauses between tries to reach a server: the first, doubled up to the longest.
    std::chrono::milliseconds firstpause{250};
    std::chrono::milliseconds longestpause{2000};
    // How long the destructor waits for the threads before it leaves them behind.
    std::chrono::milliseconds ending{500};
};

class brlapidisplay final : public brailledisplay {
  public:
    // `host` as BrlAPI names servers (":1", "localhost:0"); empty: BRLAPI_HOST or the default.
    explicit brlapidisplay(std::string host = {}, brlapitiming timing = {});
    // Gives the display back, closes the connection and ends the threads, waiting at most
    // `timing.ending` (a little more while a callback runs).
    ~brlapidisplay() override;

    void take() override;
    void release() override;
    void close() override;
    void show(const ansistring& cells, int cursor) override;

    // The state the threads share; it lives as long as the last of them.
    struct shared;

  private:
    std::shared_ptr<shared> shared_;
};

// The terminal's meaning of a BrlAPI key code, or nothing for keys it does not use.
std::optional<braillekey> braillekeyof(std::uint64_t code);

} // namespace zov
