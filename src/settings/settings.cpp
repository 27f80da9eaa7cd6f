/*
 * Moves the main settings between their globals and the settings file, one profile call per key.
 * The load functions run at start-up, after setlocations has named the file; the save functions
 * write the globals back.
 */
#include "settings/settings.h"

#include "braille/braillescreen.h"
#include "runtime/services.h"
#include "settings/profile.h"
#include "speech/speaking.h"

namespace zov {

bool braillekeys = false;

void loadsettings(bool sapi4available, bool& usesapi5checked, bool& braillekeyboardchecked) {
    // The file's existence is the only sign of a first start. The write below creates it, so the
    // next start takes the reading path.
    if (!settingsfileexists()) {
        voiceallowed = sapi4available;
        writebool("voice", "voiceallowed", voiceallowed);
        return;
    }
    // A missing key allows speech even when no speech engine exists.
    voiceallowed = readbool("voice", "voiceallowed", true);
    soundsallowed = readbool("sounds", "zovekasounds", true);
    soundvolume = readinteger("sounds", "sndvolume", 0);
    braillekeys = readbool("keyboard", "braillekeys", false);
    usesapi5checked = readbool("Voice", "sapi5", false);
    braillekeyboardchecked = braillekeys;
}

// Each call rewrites the file, so a failure part-way leaves the earlier keys stored.
void savesettings() {
    writebool("voice", "voiceallowed", voiceallowed);
    writebool("sounds", "zovekasounds", soundsallowed);
    writeinteger("sounds", "sndvolume", soundvolume);
    writebool("keyboard", "braillekeys", braillekeys);
}

// Needs no first-start case, since reads of a missing file give these defaults.
void loadoutputsettings() {
    screenreaderspeech = readbool("voice", "screenreader", false);
    brailledisplayon = readbool("braille", "display", true);
}

void savescreenreadersetting() {
    writebool("voice", "screenreader", screenreaderspeech);
}

void savebrailledisplaysetting() {
    writebool("braille", "display", brailledisplayon);
}

} // namespace zov
