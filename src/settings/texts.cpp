#include "settings/texts.h"

#include "runtime/cp1250.h"
#include "settings/profile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>

namespace zov {

int languagebase = 1000;

namespace {

struct textrow {
    const char* czech;
    const char* english;
    const char* slovak;
};

// UTF-8 here; the resources hold them in Windows-1250. The ampersands mark accelerator keys.
constexpr std::array<textrow, textcount> textrows = {{
    {"Čeština", "English", "Slovenčina"},                                               // 0
    {"Překladač Zoveka Basicu", "Zivori Rarer Ovuzezezozi", "Prekladač Zoveka Basicu"}, // 1
    {"&Program", "&Program", "&Program"},                                               // 2
    {"&Spustit", "&Start", "&Spustiť"},                                                 // 3
    {"Na&stavení", "&Settings", "Na&stavenia"},                                         // 4
    {"Prostř&edí", "&Environment", "Prostr&edie"},                                      // 5
    {"Provedené změny se projeví až poté, co znovu spustíte program.",
     "Your changes will be applied after you restart the program.",
     "Vykonané zmeny sa prejavia až po najbližšom spustení programu."},       // 6
    {"&Ok", "&OK", "&Ok"},                                                    // 7
    {"Zrušit", "Cancel", "Zrušiť"},                                           // 8
    {"&jazyk", "&Language", "&jazyk"},                                        // 9
    {"Nastavení prostředí", "environment settings", "Nastavenie prostredia"}, // 10
    {"Nastavení hlasu", "Voice settings", "Nastavenie hlasu"},                // 11
    {"&Hlasy", "&Voices", "&Hlasy"},                                          // 12
    {"&Výška", "&Pitch", "&Výška"},                                           // 13
    {"&Rychlost", "&Speed", "&Rýchlosť"},                                     // 14
    {"Hla&sitost", "Vo&lume", "Hla&sitosť"},                                  // 15
    {"Zvolit hl&as", "&Choose voice", "Zvoliť hl&as"},                        // 16
    {"Za&vřít", "&Close", "Za&vrieť"},                                        // 17
    {"Používání hlasu není povoleno. Povolit jej můžete v menu Nastavení/Zvuky.",
     "The voice is turned off. You can turn it on in the Sounds dialog, menu Settings",
     "Používanie hlasu nie je povolené. Povoliť ho môžete v menu Nastavenia/Zvuky."}, // 18
    {"Hlas vybrán.", "Voice selected.", "Hlas vybratý."},                             // 19
    {"&Zvuky", "&Sounds", "&Zvuky"},                                                  // 20
    {"Nastavení zvuků", "Sounds settings", "Nastavenie zvukov"},                      // 21
    {"Povolit &hlas", "Use the &voice", "Povoliť &hlas"},                             // 22
    {"Vlož data", "Enter data", "Vlož data"},                                         // 23
    {"czech", "english", "slovak"},                                                   // 24
    {"hotovo", "ready", "hotovo"},                                                    // 25
    {"Obrazovka", "Screen", "Obrazovka"},                                             // 26
    {"Používat hlas SA&PI5", "Use SA&PI5 voice", "Používať hlas SA&PI5"},             // 27
    {"H&lasitost zvuků", "Sound vo&lume", "H&lasitosť zvukov"},                       // 28
    {"prázdný řádek", "empty line", "prázdny riadok"},                                // 29
    {"konec obrazovky", "end of screen", "koniec obrazovky"},                         // 30
    {"řádek", "line", "riadok"},                                                      // 31
    {"sloupec", "column", "stĺpec"},                                                  // 32
    {"Kon&ec", "&Exit", "Koni&ec"},                                                   // 33
    {"Ná&pověda", "Hel&p", "&Pomoc"},                                                 // 34
    {"O progr&amu", "&About", "O progr&ame"},                                         // 35
    {"O programu", "About", "O programe"},                                            // 36
    {"verze", "version", "verzia"},                                                   // 37
    {"&Hlas", "&Voice", "&Hlas"},                                                     // 38
    {"Zvuky &Zoveky", "&Zoveka sounds", "Zvuky &Zoveky"},                             // 39
    {"Nelze povolit hlas. Žádné hlasy nejsou k dispozici.",
     "Can't allow voice, no voices are available",
     "Nie je možné povoliť hlas. Žiadne hlasy nie sú k dispozícii."},           // 40
    {"Obrazovka je plná.", "The screen is full.", "Obrazovka je plná."},        // 41
    {"Nelze nalézt soubor", "Can't find the file", "Nie je možné nájsť súbor"}, // 42
    {"Nelze nalézt hlas uvedený v ini souboru:", "Can't find the voice specified in the ini file:",
     "Nie je možné nájsť hlas, uvedený v ini súbore:"},                      // 43
    {"Prosím přepiš", "Please retype", "Prosím prepíš"},                     // 44
    {"U&končit program", "E&xit program", "U&končiť program"},               // 45
    {"&Braillská klávesnice", "&Braille keyboard", "&Braillská klávesnica"}, // 46
    // Programs of the user's own: the menu, and the messages of loading and running.
    {"&Otevřít...", "&Open...", "&Otvoriť..."},                                    // 47
    {"&Vestavěný program", "&Built-in program", "&Vstavaný program"},              // 48
    {"Jméno souboru s programem", "Program file name", "Meno súboru s programom"}, // 49
    {"Chyba v řádku %1: očekávám %2.", "Error in line %1: expected %2.",
     "Chyba v riadku %1: očakávam %2."}, // 50
    {"Řádek %1 souboru nezačíná číslem řádku.",
     "Line %1 of the file does not start with a line number.",
     "Riadok %1 súboru nezačína číslom riadku."}, // 51
    {"Řádek %1 obsahuje znak, který Windows-1250 nemá.",
     "Line %1 holds a character that Windows-1250 does not have.",
     "Riadok %1 obsahuje znak, ktorý Windows-1250 nemá."}, // 52
    {"Řádek %1 je v programu dvakrát.", "Line %1 is in the program twice.",
     "Riadok %1 je v programe dvakrát."},                                                      // 53
    {"Program je příliš dlouhý.", "The program is too long.", "Program je príliš dlhý."},      // 54
    {"%1 v řádku %2", "%1 in %2", "%1 v riadku %2"},                                           // 55
    {"číslo řádku", "a line number", "číslo riadku"},                                          // 56
    {"výraz", "an expression", "výraz"},                                                       // 57
    {"proměnnou", "a variable", "premennú"},                                                   // 58
    {"příkaz", "a statement", "príkaz"},                                                       // 59
    {"konec příkazu", "the end of the statement", "koniec príkazu"},                           // 60
    {"jednodušší výraz", "a simpler expression", "jednoduchší výraz"},                         // 61
    {"Neexistující řádek", "Undefined line number", "Neexistujúci riadok"},                    // 62
    {"RETURN bez GOSUB", "RETURN without GOSUB", "RETURN bez GOSUB"},                          // 63
    {"NEXT bez FOR", "NEXT without FOR", "NEXT bez FOR"},                                      // 64
    {"WEND bez WHILE", "WEND without WHILE", "WEND bez WHILE"},                                // 65
    {"FOR bez NEXT", "FOR without NEXT", "FOR bez NEXT"},                                      // 66
    {"WHILE bez WEND", "WHILE without WEND", "WHILE bez WEND"},                                // 67
    {"Neshoda typů", "Type mismatch", "Nezhoda typov"},                                        // 68
    {"Dělení nulou", "Division by zero", "Delenie nulou"},                                     // 69
    {"Index mimo rozsah", "Subscript out of range", "Index mimo rozsahu"},                     // 70
    {"Došla data", "Out of DATA", "Došli údaje"},                                              // 71
    {"Nepřípustné volání funkce", "Illegal function call", "Neprípustné volanie funkcie"},     // 72
    {"Přetečení", "Overflow", "Pretečenie"},                                                   // 73
    {"Přerušeno", "Break", "Prerušené"},                                                       // 74
    {"Příliš mnoho vnořených GOSUB", "Too many nested GOSUBs", "Príliš veľa vnorených GOSUB"}, // 75
    {"Příliš mnoho vnořených FOR", "Too many nested FOR loops", "Príliš veľa vnorených FOR"},  // 76
    {"Pole je příliš velké", "Array too large", "Pole je príliš veľké"},                       // 77
    {"Pole už bylo definováno", "Duplicate definition", "Pole už bolo definované"},            // 78
    {"Text je příliš dlouhý", "String too long", "Text je príliš dlhý"},                       // 79
    {"Nedostatek paměti", "Out of memory", "Nedostatok pamäte"},                               // 80
    {"Vstup skončil", "Input past end", "Vstup skončil"},                                      // 81
    {"Překročen počet příkazů", "Statement limit reached", "Prekročený počet príkazov"},       // 82
    {"Soubor %1 nelze přečíst.", "Cannot read the file %1.", "Súbor %1 nemožno prečítať."},    // 83
    {"Řádek %1 je příliš dlouhý.", "Line %1 is too long.", "Riadok %1 je príliš dlhý."}, // 84
    // 85: the settings file is too large; followed by " " and the file's path.
    {"Soubor s nastavením je větší než 1 MiB, a proto nebyl načten. Program používá výchozí "
     "nastavení; změny platí jen do ukončení programu a do souboru se nezapíší:",
     "The settings file is larger than 1 MiB, so it was not read. The program uses the default "
     "settings; changes last until it ends and are not written to the file:",
     "Súbor s nastaveniami je väčší ako 1 MiB, a preto nebol načítaný. Program používa predvolené "
     "nastavenia; zmeny platia len do ukončenia programu a do súboru sa nezapíšu:"},
    {"Mluví &odečítač obrazovky", "Speech by the screen &reader", "Hovorí čí&tač obrazovky"},
    {"Braillský řá&dek", "Braille &display", "Braillovský ria&dok"},
    {"Hlasový syntezátor nevydal žádný zvuk. Zkontrolujte zvukový výstup.",
     "The speech engine produced no sound. Check the sound output.",
     "Hlasový syntetizátor nevydal žiadny zvuk. Skontrolujte zvukový výstup."}, // 88
    {"Hlasový syntezátor nedomluvil. Zkontrolujte zvukový výstup.",
     "The speech engine did not finish speaking. Check the sound output.",
     "Hlasový syntetizátor nedohovoril. Skontrolujte zvukový výstup."}, // 89
    {"Řečová služba nezačala mluvit. Zkontrolujte, zda běží speech-dispatcher a funguje zvukový "
     "výstup.",
     "The speech service did not start speaking. Check that speech-dispatcher runs and the sound "
     "output works.",
     "Rečová služba nezačala hovoriť. Skontrolujte, či beží speech-dispatcher a funguje zvukový "
     "výstup."}, // 90
    {"Řečová služba nedomluvila. Zkontrolujte zvukový výstup.",
     "The speech service did not finish speaking. Check the sound output.",
     "Rečová služba nedohovorila. Skontrolujte zvukový výstup."}, // 91
    {"Řečová služba není dostupná, hlas SAPI5 proto mlčí. Zkontrolujte, zda běží "
     "speech-dispatcher.",
     "The speech service cannot be reached, so the SAPI5 voice is silent. Check that "
     "speech-dispatcher runs.",
     "Rečová služba nie je dostupná, hlas SAPI5 preto mlčí. Skontrolujte, či beží "
     "speech-dispatcher."}, // 92
    {"Řádek %2 používá %1, který tento BASIC nemá.",
     "Line %2 uses %1, which this BASIC does not have.",
     "Riadok %2 používa %1, ktoré tento BASIC nemá."}, // 93
    {"Soubor %1 neexistuje.", "The file %1 does not exist.", "Súbor %1 neexistuje."}, // 94
    {"Soubor %1 nemáte právo číst.", "You may not read the file %1.",
     "Súbor %1 nemáte právo čítať."}, // 95
    {"%1 je složka, ne soubor.", "%1 is a folder, not a file.", "%1 je priečinok, nie súbor."},
    {"%1 není obyčejný soubor, ale roura nebo zařízení; otevřít lze jen soubor.",
     "%1 is not a plain file but a pipe or a device; only a file can be opened.",
     "%1 nie je obyčajný súbor, ale rúra alebo zariadenie; otvoriť možno len súbor."}, // 97
    {"Soubor %1 nelze přečíst: %2.", "Cannot read the file %1: %2.",
     "Súbor %1 nemožno prečítať: %2."}, // 98
    {"Složku %1 nelze vytvořit: %2.", "Cannot make the folder %1: %2.",
     "Priečinok %1 nemožno vytvoriť: %2."}, // 99
    {"Soubor %1 nelze zapsat: %2.", "Cannot write the file %1: %2.",
     "Súbor %1 nemožno zapísať: %2."}, // 100
    {"nemáte právo tam zapisovat", "you may not write there", "nemáte právo tam zapisovať"},
    {"soubor je jen pro čtení", "the file is read-only", "súbor je len na čítanie"},
    {"nejde o obyčejný soubor", "it is not a plain file", "nejde o obyčajný súbor"},
    {"disk je jen pro čtení", "the disk is read-only", "disk je len na čítanie"},
    {"disk je plný", "the disk is full", "disk je plný"},
    {"v cestě stojí soubor místo složky", "a file stands where a folder should be",
     "v ceste stojí súbor namiesto priečinka"},
    {"složka na cestě neexistuje", "a folder on the way does not exist",
     "priečinok na ceste neexistuje"}, // 107
    {"Uložit změny v programu", "Save the changes to the program",
     "Uložiť zmeny v programe"}, // 108
}};

constexpr bool everyrowfilled() {
    for (const textrow& row : textrows)
        if (row.czech == nullptr || row.english == nullptr || row.slovak == nullptr)
            return false;
    return true;
}
static_assert(everyrowfilled(), "every text id needs its row in all three languages");

// A resource is at most this long, as its load buffer holds 256 characters with the terminator.
constexpr std::size_t maxresourcelength = 255;

const std::map<std::int64_t, ansistring>& resources() {
    static const std::map<std::int64_t, ansistring> table = [] {
        std::map<std::int64_t, ansistring> ids;
        for (int n = 0; n < textcount; ++n) {
            const textrow& row = textrows[static_cast<std::size_t>(n)];
            ids[1000 + n] = utf8toansi(row.czech).substr(0, maxresourcelength);
            ids[2000 + n] = utf8toansi(row.english).substr(0, maxresourcelength);
            ids[3000 + n] = utf8toansi(row.slovak).substr(0, maxresourcelength);
        }
        return ids;
    }();
    return table;
}

} // namespace

ansistring TResourceLocalizer::GetString(int base, int n) {
    // Wide arithmetic: any base and number name some id, and most of them none that exists.
    const auto found = resources().find(std::int64_t{base} + n);
    return found == resources().end() ? ansistring() : found->second;
}

std::vector<languageentry> TResourceLocalizer::GetLanguages() {
    std::vector<languageentry> languages;
    for (int base = 1000;; base += 1000) {
        const auto found = resources().find(base);
        if (found == resources().end())
            break;
        languages.push_back({found->second, base});
    }
    return languages;
}

ansistring text(textid id) {
    return TResourceLocalizer::GetString(languagebase, static_cast<int>(id));
}

int languageforlocale(const std::string& localename) {
    if (localename.starts_with("cs"))
        return 1000;
    if (localename.starts_with("sk"))
        return 3000;
    return 2000;
}

std::string messageslocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0')
            return value;
    return {};
}

void loadlanguage() {
    // Until the user chooses, the interface speaks the language of the user's system; a stored
    // value that names no language gives the first language, as it always did.
    constexpr int defaultlanguage = 1000;
    const int stored =
        readinteger("environment", "language", languageforlocale(messageslocale()));
    const auto languages = TResourceLocalizer::GetLanguages();
    const bool known =
        std::any_of(languages.begin(), languages.end(),
                    [stored](const languageentry& entry) { return entry.base == stored; });
    languagebase = known ? stored : defaultlanguage;
}

void savelanguage() {
    writeinteger("environment", "language", languagebase);
}

} // namespace zov
