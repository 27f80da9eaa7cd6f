#pragma once
// The texts of the user interface (captions, messages, spoken phrases) in Czech, English and
// Slovak. Text n (0 to textcount - 1) of a language is the string resource with the id of the
// language's base plus n: 1000 Czech, 2000 English, 3000 Slovak. Text 0 is the language's own name.
#include "runtime/ansi.h"
#include "settings/textids.h"

#include <string>
#include <vector>

namespace zov {

constexpr int textcount = static_cast<int>(textid::count);

// The base of the interface language; loadlanguage sets it from the settings file, always to one
// of the languages. Set to a base without texts, every text is empty.
extern int languagebase;

struct languageentry {
    ansistring name;
    int base;
};

class TResourceLocalizer {
  public:
    // The string resource base + n in Windows-1250 (at most 255 bytes); empty when there is none.
    static ansistring GetString(int base, int n);
    // Every language: the resources 1000, 2000, 3000, ... up to the first multiple of 1000 that
    // has none, each with its name (text 0) and base.
    static std::vector<languageentry> GetLanguages();
};

// A text of the interface language: GetString(languagebase, its number).
ansistring text(textid id);

// The language of a locale name as the C library gives it ("cs_CZ.UTF-8"): "cs..." Czech (1000),
// "sk..." Slovak (3000), anything else, and no name, English (2000).
int languageforlocale(const std::string& localename);
// The locale of messages the environment sets: the first of LC_ALL, LC_MESSAGES and LANG that is
// set and not empty; "" when none is.
std::string messageslocale();

// languagebase from key "language" of section "environment" of the settings file. A missing key
// (a first start) gives the language of the user's locale (languageforlocale(messageslocale()));
// a value that is not the base of one of the languages (GetLanguages) gives the default, 1000:
// the interface is never left without texts.
void loadlanguage();
// Writes languagebase to that key; raises zov::error when the file cannot be written.
void savelanguage();

} // namespace zov
