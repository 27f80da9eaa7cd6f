#pragma once
// The loaded form of a program, shared by the loader and the runner: every line parsed into
// statements in one flat list, jumps resolved to statement indexes and variables to slots, and
// every expression typed, so the runner never looks at text or names.
#include "basic/basic.h"

#include <cstdint>
#include <vector>

namespace zov::basic {

enum class op : std::uint8_t {
    // numeric results
    number,   // `number`
    numvar,   // numeric variable `slot`
    numarray, // numeric array `slot`, args are the subscripts
    neg,
    add,
    sub,
    mul,
    div,
    idiv,
    mod,
    power,
    eq,
    ne,
    lt,
    gt,
    le,
    ge,
    streq, // the comparisons of two texts
    strne,
    strlt,
    strgt,
    strle,
    strge,
    opnot,
    opand,
    opor,
    fnint,
    fnfix,
    fnabs,
    fnsgn,
    fnsqr,
    fnsin,
    fncos,
    fntan,
    fnatn,
    fnexp,
    fnlog,
    fnrnd, // no argument: RND(1)
    fntimer,
    fnpeek,
    fnlen,
    fninstr, // two or three args
    fnval,
    fnasc,
    fail, // raises failure `slot` when evaluated (a type mismatch found at load)
    // text results
    text,     // `text`
    strvar,   // text variable `slot`
    strarray, // text array `slot`
    concat,
    fnleft,
    fnright,
    fnmid, // two or three args
    fnstr,
    fnchr,
    fnucase,
    fnlcase,
    fninkey,
    fntime,
    fndate,
    strfail, // as fail, typed as text
};

struct node {
    op kind = op::number;
    int slot = 0;
    double number = 0;
    ansistring text;
    std::vector<node> args;
};

inline bool istext(op kind) {
    return kind >= op::text;
}

// Where a value goes: a variable or an array element.
struct target {
    op kind = op::numvar; // numvar, strvar, numarray or strarray
    int slot = 0;
    std::vector<node> subscripts;
};

enum class st : std::uint8_t {
    letnum,    // vars[0] = exprs[0], numeric
    lettext,   // vars[0] = exprs[0], text
    print,     // items
    input,     // prompt `text`, vars
    jump,      // GOTO: to `jumpto`
    gosub,     // to `jumpto`
    ret,       // RETURN
    ongoto,    // exprs[0] picks one of `targets`
    ongosub,   //
    iffalse,   // to `jumpto` when exprs[0] is 0
    forloop,   // vars[0] = exprs[0] TO exprs[1] [STEP exprs[2]]; `jumpto` past its NEXT or -1
    next,      // `slot` the variable's slot, -1 for a bare NEXT
    whileloop, // exprs[0]; `jumpto` past its WEND or -1
    wend,      // `jumpto` its WHILE, or -1
    dim,       // vars with their bounds as subscripts
    read,      // vars
    restore,   // `jumpto`: the data item to restart at, -1 for the first
    end,       //
    stop,      //
    randomize, // exprs: the seed, or none for one from the clock
    cls,       //
    sound,     // exprs: values..., wave set, duration
    beep,      //
    click,     // exprs[0]
    say,       // exprs[0]
    sleep,     // exprs[0] ms
    fail,      // raises failure `slot`
    nothing,   // REM, DATA, an empty statement
};

struct printitem {
    node value;
    std::uint8_t mode; // 0 new line, 1 stay, 2 next tab position
};

struct statement {
    st kind = st::nothing;
    int line = 0;    // the program line it belongs to
    int jumpto = -1; // a statement index, or as the kind says
    int slot = -1;
    int targetline = -1; // the line number a jump names, for the error when it is missing
    ansistring text;
    std::vector<node> exprs;
    std::vector<target> vars;
    std::vector<printitem> items;
    std::vector<int> targets;     // ON: statement indexes, -1 where the line is missing
    std::vector<int> targetlines; // ON: the line numbers named
};

struct dataitem {
    ansistring text;
    bool quoted;
    int line;
};

struct program {
    std::vector<statement> statements;
    std::vector<dataitem> data;
    // The first data item of each line that holds DATA, for RESTORE.
    std::vector<std::pair<int, int>> datalines; // line number, data index
    int numvars = 0;
    int textvars = 0;
    int numarrays = 0;
    int textarrays = 0;
};

} // namespace zov::basic
