#pragma once
// The real engines behind the terminal, made by the main block and handed to the main window.

namespace zov {

// Starts what takes long to start, eSpeak NG and the sound device, on threads of their own, so
// that they are ready by the time the main window needs them. Call once, first thing.
void startengines();

// Creation step of the sound: opens the default sound device, binds a wave list to it and loads
// "sounds.dat" from the data folder (settings/locations.h) into it. A missing bank shows its
// message and ends the program; a device that cannot be opened raises an error and leaves no wave
// list; a bank that cannot be read or decoded raises its error and leaves no wave list, and every
// sound played afterwards raises an error that names the bank and what is wrong with it.
void opensounddevice();
// Frees the wave list and the sound device, ignoring any error.
void closesounddevice() noexcept;

// Hands the speech routines their engines: eSpeak NG playing through the sound device, and the
// speech-dispatcher voice. Problems found while speaking are shown once, without stopping a run.
// Call after the locations are set: when the settings choose the speech service ("SAPI5"), its
// connection starts here on a thread of its own; otherwise nothing connects to it (nor starts
// the user's daemon) until the user ticks Use SAPI5 voice.
void setupspeech();

} // namespace zov
