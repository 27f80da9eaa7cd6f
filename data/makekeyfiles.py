#!/usr/bin/env python3
"""Writes czech.eky, slovak.eky and english.eky: the spoken echo of every printable character of
Windows-1250, in each language. The key files are this script's output; edit the names here and
run it again (python3 makekeyfiles.py, in this folder).

Echoes are read as speech markup by one of the engines, so they never hold "<" or "&".
Capital letters get the name of their small letter: the program plays a tone before capitals.
"""
import unicodedata

LANGUAGES = ("czech", "slovak", "english")

# Names of the base letters.
LETTERS = {
    "czech": dict(a="á", b="bé", c="cé", d="dé", e="é", f="ef", g="gé", h="há", i="í", j="jé",
                  k="ká", l="el", m="em", n="en", o="ó", p="pé", q="kvé", r="er", s="es", t="té",
                  u="ú", v="vé", w="dvojité vé", x="iks", y="ypsilon", z="zet"),
    "slovak": dict(a="a", b="bé", c="cé", d="dé", e="e", f="ef", g="gé", h="há", i="i", j="jé",
                   k="ká", l="el", m="em", n="en", o="o", p="pé", q="kvé", r="er", s="es", t="té",
                   u="u", v="vé", w="dvojité vé", x="iks", y="ypsilon", z="zet"),
    "english": dict(a="a", b="bee", c="see", d="dee", e="e", f="ef", g="gee", h="aitch", i="i",
                    j="jay", k="kay", l="el", m="em", n="en", o="o", p="pee", q="cue", r="ar",
                    s="ess", t="tee", u="you", v="vee", w="double you", x="ex", y="why", z="zed"),
}

# How a letter with a mark is named when the language has no name of its own for it.
MARKS = {
    # combining mark: (czech, slovak, english)
    "\u0301": ("s čárkou", "s dĺžňom", "with acute"),
    "\u030c": ("s háčkem", "s mäkčeňom", "with caron"),
    "\u0308": ("s přehláskou", "s prehláskou", "with umlaut"),
    "\u0302": ("se stříškou", "s vokáňom", "with circumflex"),
    "\u030a": ("s kroužkem", "s krúžkom", "with ring"),
    "\u0306": ("s obloučkem", "s oblúčikom", "with breve"),
    "\u0328": ("s ocáskem", "s chvostíkom", "with ogonek"),
    "\u0327": ("s cedilou", "s cedilou", "with cedilla"),
    "\u030b": ("s dvojitou čárkou", "s dvojitým dĺžňom", "with double acute"),
    "\u0307": ("s tečkou", "s bodkou", "with dot"),
}

# Letters each language names in its own way (small letters; capitals take the same name).
OWNLETTERS = {
    "czech": {"á": "dlouhé á", "č": "čé", "ď": "ďé", "é": "dlouhé é", "ě": "ije", "í": "dlouhé í",
              "ň": "eň", "ó": "dlouhé ó", "ř": "eř", "š": "eš", "ť": "ťé", "ú": "dlouhé ú",
              "ů": "ú s kroužkem", "ý": "dlouhé ypsilon", "ž": "žet", "ł": "přeškrtnuté el",
              "đ": "přeškrtnuté dé", "ß": "ostré es"},
    "slovak": {"á": "dlhé á", "ä": "široké e", "č": "čé", "ď": "ďé", "é": "dlhé é",
               "í": "dlhé í", "ĺ": "dlhé el", "ľ": "mäkké el", "ň": "eň", "ó": "dlhé ó",
               "ŕ": "dlhé er", "š": "eš", "ť": "ťé", "ú": "dlhé ú",
               "ý": "dlhé ypsilon", "ž": "žet", "ł": "preškrtnuté el", "đ": "preškrtnuté dé",
               "ß": "ostré es"},
    "english": {"ł": "l with stroke", "đ": "d with stroke", "ß": "sharp s"},
}

# Everything that is not a letter: (czech, slovak, english).
SYMBOLS = {
    " ": ("mezera", "medzera", "space"),
    "!": ("vykřičník", "výkričník", "exclamation mark"),
    '"': ("uvozovky", "úvodzovky", "quote"),
    "#": ("mřížka", "mriežka", "number sign"),
    "$": ("dolar", "dolár", "dollar"),
    "%": ("procento", "percento", "percent"),
    "&": ("ampersand", "ampersand", "ampersand"),
    "'": ("apostrof", "apostrof", "apostrophe"),
    "(": ("levá závorka", "ľavá zátvorka", "left paren"),
    ")": ("pravá závorka", "pravá zátvorka", "right paren"),
    "*": ("hvězdička", "hviezdička", "star"),
    "+": ("plus", "plus", "plus"),
    ",": ("čárka", "čiarka", "comma"),
    "-": ("pomlčka", "pomlčka", "dash"),
    ".": ("tečka", "bodka", "dot"),
    "/": ("lomítko", "lomka", "slash"),
    "0": ("nula", "nula", "zero"),
    "1": ("jedna", "jedna", "one"),
    "2": ("dva", "dva", "two"),
    "3": ("tři", "tri", "three"),
    "4": ("čtyři", "štyri", "four"),
    "5": ("pět", "päť", "five"),
    "6": ("šest", "šesť", "six"),
    "7": ("sedm", "sedem", "seven"),
    "8": ("osm", "osem", "eight"),
    "9": ("devět", "deväť", "nine"),
    ":": ("dvojtečka", "dvojbodka", "colon"),
    ";": ("středník", "bodkočiarka", "semicolon"),
    "<": ("menší než", "menšie ako", "less than"),
    "=": ("rovná se", "rovná sa", "equals"),
    ">": ("větší než", "väčšie ako", "greater than"),
    "?": ("otazník", "otáznik", "question mark"),
    "@": ("zavináč", "zavináč", "at"),
    "[": ("levá hranatá závorka", "ľavá hranatá zátvorka", "left bracket"),
    "\\": ("zpětné lomítko", "spätná lomka", "backslash"),
    "]": ("pravá hranatá závorka", "pravá hranatá zátvorka", "right bracket"),
    "^": ("stříška", "strieška", "caret"),
    "_": ("podtržítko", "podčiarkovník", "underscore"),
    "`": ("obrácený apostrof", "opačný apostrof", "grave accent"),
    "{": ("levá složená závorka", "ľavá zložená zátvorka", "left brace"),
    "|": ("svislá čára", "zvislá čiara", "vertical bar"),
    "}": ("pravá složená závorka", "pravá zložená zátvorka", "right brace"),
    "~": ("tilda", "tilda", "tilde"),
    "€": ("euro", "euro", "euro"),
    "‚": ("dolní jednoduchá uvozovka", "dolná jednoduchá úvodzovka", "low single quote"),
    "„": ("dolní uvozovky", "dolné úvodzovky", "low double quote"),
    "…": ("tři tečky", "tri bodky", "ellipsis"),
    "†": ("křížek", "krížik", "dagger"),
    "‡": ("dvojitý křížek", "dvojitý krížik", "double dagger"),
    "‰": ("promile", "promile", "per mille"),
    "‹": ("levá jednoduchá lomená uvozovka", "ľavá jednoduchá lomená úvodzovka",
          "left single angle quote"),
    "›": ("pravá jednoduchá lomená uvozovka", "pravá jednoduchá lomená úvodzovka",
          "right single angle quote"),
    "‘": ("levá jednoduchá uvozovka", "ľavá jednoduchá úvodzovka", "left single quote"),
    "’": ("pravá jednoduchá uvozovka", "pravá jednoduchá úvodzovka", "right single quote"),
    "“": ("levé uvozovky", "ľavé úvodzovky", "left double quote"),
    "”": ("pravé uvozovky", "pravé úvodzovky", "right double quote"),
    "•": ("odrážka", "odrážka", "bullet"),
    "–": ("střední pomlčka", "stredná pomlčka", "en dash"),
    "—": ("dlouhá pomlčka", "dlhá pomlčka", "em dash"),
    "™": ("ochranná známka", "ochranná známka", "trade mark"),
    "\u00a0": ("pevná mezera", "pevná medzera", "no-break space"),
    "ˇ": ("háček", "mäkčeň", "caron"),
    "˘": ("oblouček", "oblúčik", "breve"),
    "¤": ("symbol měny", "symbol meny", "currency sign"),
    "¦": ("přerušená svislá čára", "prerušená zvislá čiara", "broken bar"),
    "§": ("paragraf", "paragraf", "section"),
    "¨": ("přehláska", "prehláska", "umlaut"),
    "©": ("copyright", "copyright", "copyright"),
    "«": ("levé lomené uvozovky", "ľavé lomené úvodzovky", "left angle quotes"),
    "¬": ("negace", "negácia", "not sign"),
    "\u00ad": ("měkký spojovník", "mäkký spojovník", "soft hyphen"),
    "®": ("registrovaná značka", "registrovaná značka", "registered"),
    "°": ("stupeň", "stupeň", "degree"),
    "±": ("plus minus", "plus mínus", "plus or minus"),
    "˛": ("ocásek", "chvostík", "ogonek"),
    "´": ("diakritická čárka", "dĺžeň", "acute accent"),
    "µ": ("mikro", "mikro", "micro"),
    "¶": ("konec odstavce", "koniec odseku", "pilcrow"),
    "·": ("tečka uprostřed", "bodka v strede", "middle dot"),
    "¸": ("cedila", "cedila", "cedilla"),
    "»": ("pravé lomené uvozovky", "pravé lomené úvodzovky", "right angle quotes"),
    "˝": ("dvojitá čárka", "dvojitý dĺžeň", "double acute accent"),
    "×": ("krát", "krát", "times"),
    "÷": ("děleno", "delené", "divided by"),
    "˙": ("tečka nad písmenem", "bodka nad písmenom", "dot above"),
}


def letter_name(char, language):
    small = char.lower()
    own = OWNLETTERS[language].get(small)
    if own:
        return own
    base, *marks = unicodedata.normalize("NFD", small)
    name = LETTERS[language][base]
    for mark in marks:
        name += " " + MARKS[mark][LANGUAGES.index(language)]
    return name


def echo(char, language):
    if char in SYMBOLS:
        return SYMBOLS[char][LANGUAGES.index(language)]
    if char.isalpha():
        return letter_name(char, language)
    raise KeyError(f"no name for {char!r} (U+{ord(char):04X})")


def main():
    for language in LANGUAGES:
        lines = []
        for code in range(32, 256):
            try:
                char = bytes([code]).decode("cp1250")
            except UnicodeDecodeError:
                continue  # the five bytes Windows-1250 leaves undefined
            if unicodedata.category(char) == "Cc":
                continue  # delete is no character one types
            name = echo(char, language)
            assert "<" not in name and "&" not in name, name
            lines.append(f"{code}={name}")
        with open(f"{language}.eky", "wb") as file:
            file.write(("\r\n".join(lines) + "\r\n").encode("cp1250"))


if __name__ == "__main__":
    main()
