#pragma once
// The display's keys as BrlAPI gives them: which ones the terminal asks the server for, and what
// each means to the terminal.
#include "braille/brailledisplay.h"

#include <brlapi.h>
#include <cstdint>
#include <optional>

namespace zov {

// Asks the server for the keys the terminal acts on; it keeps every other key for itself.
void acceptkeys(brlapi_handle_t* handle);

// The terminal's meaning of a BrlAPI key code, or nothing for keys it does not use.
std::optional<braillekey> braillekeyof(std::uint64_t code);

} // namespace zov
