#pragma once
// The main settings: speech allowed, the sound signals and their volume, the braille keyboard
// mode and the choice of speech interface, read once at start-up and written when they change.
// Their keys in the settings file:
//   [voice]    voiceallowed  Boolean, default true  -> voiceallowed (speech/speaking.h)
//   [sounds]   zovekasounds  Boolean, default true  -> soundsallowed (runtime/services.h)
//   [sounds]   sndvolume     integer, default 0     -> soundvolume (runtime/services.h)
//   [keyboard] braillekeys   Boolean, default false -> braillekeys
//   [Voice]    sapi5         Boolean, default false -> the "Use SAPI5 voice" check mark
//   [voice]    screenreader  Boolean, default false -> screenreaderspeech (speech/speaking.h)
//   [braille]  display       Boolean, default true  -> brailledisplayon (braille/braillescreen.h)
// ("voice" and "Voice" are one section: names match without regard to case.)

namespace zov {

// Braille keyboard mode: six home-row keys type braille chords.
extern bool braillekeys;

// Reads the main settings. On the first start (no settings file) only voiceallowed changes: it
// becomes `sapi4available` and is written as the file's one key, and the two check marks are left
// as they are. Otherwise reads the four globals and the two check marks (the braille one follows
// braillekeys). Raises zov::error when the first start cannot create the file.
void loadsettings(bool sapi4available, bool& usesapi5checked, bool& braillekeyboardchecked);

// Writes voiceallowed, soundsallowed, soundvolume and braillekeys, in that order, each as its own
// write; a failed write raises zov::error and the keys after it are not written.
void savesettings();

// Where the terminal's text goes besides its own speech: screenreaderspeech and brailledisplayon,
// read at start-up (their defaults when the file or a key is missing; nothing is written), and
// each written alone when its menu item is toggled.
void loadoutputsettings();
void savescreenreadersetting();
void savebrailledisplaysetting();

} // namespace zov
