#include "basic/reservedwords.h"

#include "basic/textcase.h"

namespace zov::basic {
namespace {

constexpr std::string_view words[] = {
    "ABS",     "AND",     "ASC",     "ATN",     "AUTO",    "BEEP",    "BLOAD",   "BSAVE",
    "CALL",    "CDBL",    "CHAIN",   "CHDIR",   "CHR$",    "CINT",    "CIRCLE",  "CLEAR",
    "CLOSE",   "CLS",     "COLOR",   "COM",     "COMMON",  "CONT",    "COS",     "CSNG",
    "CSRLIN",  "CVD",     "CVI",     "CVS",     "DATA",    "DATE$",   "DEF",     "DEFDBL",
    "DEFINT",  "DEFSNG",  "DEFSTR",  "DELETE",  "DIM",     "DRAW",    "EDIT",    "ELSE",
    "END",     "ENVIRON", "ENVIRON$", "EOF",    "EQV",     "ERASE",   "ERDEV",   "ERDEV$",
    "ERL",     "ERR",     "ERROR",   "EXP",     "FIELD",   "FILES",   "FIX",     "FN",
    "FOR",     "FRE",     "GET",     "GOSUB",   "GOTO",    "HEX$",    "IF",      "IMP",
    "INKEY$",  "INP",     "INPUT",   "INPUT$",  "INSTR",   "INT",     "IOCTL",   "IOCTL$",
    "KEY",     "KILL",    "LEFT$",   "LEN",     "LET",     "LINE",    "LIST",    "LLIST",
    "LOAD",    "LOC",     "LOCATE",  "LOCK",    "LOF",     "LOG",     "LPOS",    "LPRINT",
    "LSET",    "MERGE",   "MID$",    "MKD$",    "MKDIR",   "MKI$",    "MKS$",    "MOD",
    "MOTOR",   "NAME",    "NEW",     "NEXT",    "NOT",     "OCT$",    "OFF",     "ON",
    "OPEN",    "OPTION",  "OR",      "OUT",     "PAINT",   "PALETTE", "PCOPY",   "PEEK",
    "PEN",     "PLAY",    "PMAP",    "POINT",   "POKE",    "POS",     "PRESET",  "PRINT",
    "PSET",    "PUT",     "RANDOMIZE", "READ",  "REM",     "RENUM",   "RESET",   "RESTORE",
    "RESUME",  "RETURN",  "RIGHT$",  "RMDIR",   "RND",     "RSET",    "RUN",     "SAVE",
    "SCREEN",  "SGN",     "SHELL",   "SIN",     "SOUND",   "SPACE$",  "SPC",     "SQR",
    "STEP",    "STICK",   "STOP",    "STR$",    "STRIG",   "STRING$", "SWAP",    "SYSTEM",
    "TAB",     "TAN",     "THEN",    "TIME$",   "TIMER",   "TO",      "TROFF",   "TRON",
    "UNLOCK",  "USING",   "USR",     "VAL",     "VARPTR",  "VARPTR$", "VIEW",    "WAIT",
    "WEND",    "WHILE",   "WIDTH",   "WINDOW",  "WRITE",   "XOR",     "LCOPY",   "CALLS",
    "EXTERR"};

bool startswith(std::string_view text, std::string_view word) {
    if (text.size() < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (asciiupper(text[i]) != word[i])
            return false;
    return true;
}

} // namespace

std::string_view reservedwordat(std::string_view text) {
    std::string_view best;
    for (const std::string_view word : words)
        if (word.size() > best.size() && startswith(text, word))
            best = word;
    return best;
}

} // namespace zov::basic
