#pragma once
// The engines of a console run (--speech, --sound), in the engines program only: OpenAL Soft and
// eSpeak NG, no window system.

namespace zov {

// Opens the sound device and loads "sounds.dat" from the data folder of settings/locations.h;
// raises zov::error when the device cannot be opened or the bank is missing or cannot be read,
// and leaves no wave list then.
void openconsolesound();
// Hands the speech routines the classic engine, eSpeak NG playing through the sound device, with
// its first voice selected and speech allowed; logs the voice as a "voice" event. Raises
// zov::error when the device or the engine cannot be started.
void startconsolespeech();
// Releases the speech engines, then the sound device, ignoring any error.
void releaseconsoleengines() noexcept;

} // namespace zov
