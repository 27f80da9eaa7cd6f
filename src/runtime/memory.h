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

// Fills the image from ram.dat: its first bytes (at most 65536) from address 0 on; the rest of the
// image keeps what it held. A missing or empty file leaves the image as it is. An unreadable file
// raises an error.
void loadramimage();
// Writes all 65536 bytes to ram.dat, atomically, making its folder when missing; a failure leaves
// the old file whole and raises an error.
void saveramimage();
// The byte at the truncated address; 0 outside 0 to 65535.
std::uint8_t peek(double address);

} // namespace zov
