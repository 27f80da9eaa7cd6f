#pragma once
// The speech service voice on speech-dispatcher, through libspeechd. It speaks with the user's
// default speech-dispatcher voice; purging cancels this program's messages only.
#include "speech/spvoice.h"

#include <memory>
#include <string>

namespace zov {

// Connects to speech-dispatcher: at `address` ("unix_socket:/path/to/socket"), or where the
// environment (SPEECHD_ADDRESS) or the default says when it is empty; `autospawn` lets libspeechd
// start the user's daemon when none runs. Raises zov::error "Speech API 5 missing: ..." when no
// connection can be made. A lost connection is reported through onfailure and ends the stream in
// progress; the next Speak connects again or raises zov::error. After such an attempt has failed,
// Speak raises the same error at once, without trying, until `retrypausems` have passed.
std::unique_ptr<spvoice> makespeechdvoice(const std::string& address = {}, bool autospawn = true,
                                          int retrypausems = 5000);

} // namespace zov
