#pragma once
// Program text to tokens: the words of both dialects, the built-in functions, numbers, texts and
// symbols of one line.
#include "basic/program.h"
#include "runtime/ansi.h"

#include <array>
#include <string>
#include <vector>

namespace zov::basic {

enum class kw {
    none,
    rem,
    let,
    print,
    input,
    go_to,
    gosub,
    ret,
    on,
    if_,
    then,
    else_,
    for_,
    to,
    step,
    next,
    while_,
    wend,
    dim,
    data,
    read,
    restore,
    end,
    stop,
    randomize,
    cls,
    sound,
    beep,
    click,
    say,
    sleep,
    not_,
    and_,
    or_,
    mod,
    // the classic dialect's own
    xor_,
    eqv,
    imp,
    defint,
    defsng,
    defdbl,
    defstr,
    def,
    fn,
    swap,
    erase,
    locate,
    write,
    line,
    resume,
    error,
    open,
    close,
    kill,
    name,
    option,
    using_,
    tab,
    spc,
    color,
    key,
    width,
    off,
    play,
    tron,
    troff,
    // files beyond sequential ones, and the file system
    field,
    get,
    put,
    lset,
    rset,
    lock,
    unlock,
    reset,
    chdir,
    mkdir,
    rmdir,
    files,
    environ,
    // GW-BASIC's commands, in a program line too
    clear,
    run,
    chain,
    common,
    new_,
    list,
    load,
    merge,
    save,
    delete_,
    renum,
    edit,
    auto_,
    cont,
    system,
    function, // a built-in function: `fn` says which
};

struct functioninfo {
    const char* name;
    op kind;
    const char* args; // 'n' number, 's' text; after '|' optional
};

inline constexpr std::array functions{
    functioninfo{"INKEY$", op::fninkey, ""},   functioninfo{"TIME$", op::fntime, ""},
    functioninfo{"DATE$", op::fndate, ""},     functioninfo{"TIMER", op::fntimer, ""},
    functioninfo{"RND", op::fnrnd, "|n"},      functioninfo{"LEFT$", op::fnleft, "sn"},
    functioninfo{"RIGHT$", op::fnright, "sn"}, functioninfo{"MID$", op::fnmid, "sn|n"},
    functioninfo{"LEN", op::fnlen, "s"},       functioninfo{"INSTR", op::fninstr, "*"},
    functioninfo{"VAL", op::fnval, "s"},       functioninfo{"STR$", op::fnstr, "n"},
    functioninfo{"CHR$", op::fnchr, "n"},      functioninfo{"ASC", op::fnasc, "s"},
    functioninfo{"UCASE$", op::fnucase, "s"},  functioninfo{"LCASE$", op::fnlcase, "s"},
    functioninfo{"INT", op::fnint, "n"},       functioninfo{"FIX", op::fnfix, "n"},
    functioninfo{"ABS", op::fnabs, "n"},       functioninfo{"SGN", op::fnsgn, "n"},
    functioninfo{"SQR", op::fnsqr, "n"},       functioninfo{"SIN", op::fnsin, "n"},
    functioninfo{"COS", op::fncos, "n"},       functioninfo{"TAN", op::fntan, "n"},
    functioninfo{"ATN", op::fnatn, "n"},       functioninfo{"EXP", op::fnexp, "n"},
    functioninfo{"LOG", op::fnlog, "n"},       functioninfo{"PEEK", op::fnpeek, "n"},
    // the classic dialect's own
    functioninfo{"CINT", op::fncint, "n"},     functioninfo{"CSNG", op::fncsng, "n"},
    functioninfo{"CDBL", op::fncdbl, "n"},     functioninfo{"HEX$", op::fnhex, "n"},
    functioninfo{"OCT$", op::fnoct, "n"},      functioninfo{"SPACE$", op::fnspace, "n"},
    functioninfo{"STRING$", op::fnstring, "n*"}, functioninfo{"POS", op::fnpos, "n"},
    functioninfo{"CSRLIN", op::fncsrlin, ""},  functioninfo{"ERR", op::fnerr, ""},
    functioninfo{"ERL", op::fnerl, ""},        functioninfo{"FRE", op::fnfre, "*"},
    functioninfo{"EOF", op::fneof, "n"},       functioninfo{"LOF", op::fnlof, "n"},
    functioninfo{"INPUT$", op::fninputs, "n|n"},
    functioninfo{"CVI", op::fncvi, "s"},       functioninfo{"CVS", op::fncvs, "s"},
    functioninfo{"CVD", op::fncvd, "s"},       functioninfo{"MKI$", op::fnmki, "n"},
    functioninfo{"MKS$", op::fnmks, "n"},      functioninfo{"MKD$", op::fnmkd, "n"},
    functioninfo{"LOC", op::fnloc, "n"},       functioninfo{"ENVIRON$", op::fnenviron, "*"},
    functioninfo{"ERDEV", op::fnerdev, ""},    functioninfo{"ERDEV$", op::fnerdevs, ""},
    functioninfo{"EXTERR", op::fnexterr, "n"},
};
// The first function of the classic dialect's own; the terminal's own are before it.
constexpr size_t firstclassicfunction = 28;

// The index of the function named `name` (in capitals, with its "$") in `functions`, or -1.
int functionindex(const std::string& name);

// Two-character operators get codes above any byte.
enum sym : int { le = 256, ge, ne };

struct token {
    enum kind { tend, tnumber, ttext, tname, tkeyword, tsymbol, trest } type = tend;
    double number = 0;
    gwnumber constant; // a number's value in the classic dialect
    ansistring text; // a text's bytes, a name in capitals with its "$", a rest's raw bytes
    kw word = kw::none;
    int fn = -1;
    int symbol = 0;
};

// The tokens of one line's text (after its number) in the chosen dialect, ending with one of type
// tend; REM and DATA take the rest of the line or statement as one trest token. Raises the
// loader's basicerror for a literal it cannot read.
std::vector<token> readtokens(const ansistring& text, int line, bool classic);

} // namespace zov::basic
