#pragma once
// The 64 KiB memory image that PEEK reads; loaded from ram.dat at start-up, written back at the
// end.
#include <array>
#include <cstdint>
#include <string>

namespace zov {

constexpr size_t ramsize = 65536;
extern std::array<std::uint8_t, ramsize> ramimage;

// The file; "ram.dat" in the current folder until the start-up sets it (settings/locations.h).
extern std::string ramfilename;

// Empties the image (all zeros) and marks it as not loaded: until loadramimage succeeds,
// saveramimage writes nothing. The state at start.
void clearramimage();
// Fills the image from ram.dat: its first bytes (at most 65536) from address 0 on; the rest of the
// image keeps what it held. A missing or empty file leaves the image as it is. Either way the image
// counts as loaded. A file that cannot be read (also a folder, a pipe or a device) raises an error
// and leaves the image not loaded.
void loadramimage();
// Writes the image to ram.dat, atomically, as its first 65536 bytes, making its folder when
// missing; the bytes of a longer ram.dat past those are kept. Writes nothing while the image is not
// loaded, so that a start-up that failed before ram.dat was read never overwrites the user's file.
// A failure leaves the old file whole and raises an error whose message, in the interface
// language, names the cause.
void saveramimage();
// True once loadramimage has succeeded since the last clearramimage.
bool ramimageloaded();
// The byte at the truncated address; 0 outside 0 to 65535.
std::uint8_t peek(double address);

} // namespace zov
