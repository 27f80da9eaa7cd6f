#pragma once
// The loaded form of a program, shared by the loader and the runner: every line parsed into
// statements in one flat list, jumps resolved to statement indexes and variables to slots, and
// every expression typed, so the runner never looks at text or names.
#include "basic/basic.h"
#include "basic/numbers.h"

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
    opxor,
    opeqv,
    opimp,
    fncint,
    fncsng,
    fncdbl,
    fnpos,    // the cursor's column, 1-based
    fncsrlin, // the cursor's row, 1-based
    fnerr,
    fnerl,
    fnfre,
    fneof,  // args[0] the file number
    fnlof,  // args[0] the file number
    fnuser, // DEF FN `slot`, numeric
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
    fncvi, // the number in a text of GW-BASIC's memory bytes (MKI$ and kin)
    fncvs,
    fncvd,
    fnloc,   // args[0] the file number
    fnerdev, // always 0: no device reports errors here
    fnexterr, // EXTERR(n): always 0, no system error to report
    fnscreen, // SCREEN(row, column[, z]): the character's code there, or its colour
    fnplay,   // PLAY(n): the notes waiting to play in the background, always 0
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
    fnhex,
    fnoct,
    fnspace,
    fnstring,  // count, then a code (number) or a text
    fninputs,  // INPUT$(n [,#f])
    fnuserstr, // DEF FN `slot`, text
    fnmki,     // GW-BASIC's memory bytes of a number
    fnmks,
    fnmkd,
    fnenviron, // ENVIRON$(name) or ENVIRON$(n)
    fnerdevs,  // always ""
    strfail, // as fail, typed as text
};

struct node {
    op kind = op::number;
    // The kind of a numeric result in the classic dialect (the terminal's own is all doubles).
    numberkind nk = numberkind::dbl;
    int slot = 0;
    double number = 0;
    gwnumber constant; // a literal's value in the classic dialect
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
    swap,      // vars[0] and vars[1]
    erase,     // vars: the arrays, without subscripts
    midassign, // MID$(vars[0], exprs[0] [, exprs[1]]) = exprs.back()
    onerror,   // `jumpto` the handler, -1 to switch handling off
    resume,    // slot 0 the statement in error, 1 NEXT, 2 the line `jumpto`
    error,     // exprs[0] the error number
    lineinput, // prompt `text`, vars[0]; slot 1 when the prompt asked for no "? "
    write,     // exprs
    locate,    // exprs: row, column, cursor... (a missing one is an op::fail of slot -1)
    printusing, // exprs[0] the format, items the values
    open,      // exprs: name, file number [, record length]; slot the mode
    close,     // exprs: file numbers, none for all
    printfile, // exprs[0] the file number, items
    writefile, // exprs[0] the file number, then the values
    inputfile, // exprs[0] the file number, vars
    lineinputfile, // exprs[0] the file number, vars[0]
    kill,      // exprs[0]
    name,      // exprs[0] the old name, exprs[1] the new
    printusingfile, // exprs[0] the file number, exprs[1] the format, items
    play,      // exprs[0] the music string
    trace,     // TRON (slot 1) and TROFF (slot 0)
    deffn,     // DEF FN of function `slot`: defines it again after CLEAR
    // random files and the file system (exprs[0] the file number where there is one)
    field,     // exprs: the file, then each field's width; vars: the text variable of each
    getrecord, // exprs: the file [, the record]
    putrecord, //
    lset,      // vars[0] = exprs[0] in the variable's length, left-justified (slot 1 RSET)
    lock,      // exprs: the file [, the first record [, the last]]; slot 1 UNLOCK
    resetfiles, // RESET
    folder,    // exprs[0] the folder: CHDIR (slot 0), MKDIR (1), RMDIR (2)
    files,     // exprs: the pattern, or none
    environ,   // exprs[0] "NAME=value"
    setclock,  // TIME$ = exprs[0] (slot 0) or DATE$ = (slot 1): the run's clock
    // GW-BASIC's commands in a program line
    clear,     // exprs: the arguments given, checked and otherwise without effect
    run,       // `targetline` the line (-1 none) or exprs[0] the file; slot 1 for ",R"
    chain,     // exprs: the file [, the line]; slot: chainmerge | chainall | chaindelete;
               // targetlines: DELETE's first and last line
    newprogram, // NEW
    list,      // targetlines: the first and last line; exprs[0] a file to list into, if any
    load,      // exprs[0] the file; slot 1 for ",R"
    merge,     // exprs[0] the file
    save,      // exprs[0] the file; slot 1 for ",A"
    deletelines, // targetlines: the first and last line
    renum,     // targetlines: new, old, step, -1 where not given
    edit,      // targetline
    autonumber, // targetlines: the first number and the step, -1 where not given
    cont,      //
    system,    //
    fail,      // raises failure `slot`
    nothing,   // REM, DATA, an empty statement
};

// CHAIN's options in statement::slot.
constexpr int chainmerge = 1, chainall = 2, chaindelete = 4;
// OPEN's ACCESS clause, in the bits of statement::slot above the mode (slot >> 4).
constexpr int openaccessread = 1, openaccesswrite = 2;

struct printitem {
    node value;
    std::uint8_t mode; // 0 new line, 1 stay, 2 next tab position
    // 0 a value; TAB(value) or SPC(value) in the classic dialect
    enum : std::uint8_t { value_, tab, spc } what = value_;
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

struct datum {
    ansistring text;
    bool quoted;
    int line;
};

// One DEF FN: the function's name (its slot in program::functionnames), the parameters' slots
// (numeric or text variables) and the body. A function is defined when its DEF FN runs.
struct userfunction {
    int name = 0;
    std::vector<target> parameters;
    node body;
    int line = 0;
};

struct program {
    std::vector<statement> statements;
    std::vector<datum> data;
    std::vector<userfunction> functions; // every DEF FN, in the order of the program
    std::vector<std::string> functionnames; // the names FN calls, with their type signs
    // The classic dialect (GW-BASIC's rules) unless the program asks for the terminal's own.
    bool terminal = false;
    // The folder of the program's file (UTF-8), where its files are named from; empty for the
    // current folder.
    std::string folder;
    // The type of each numeric variable slot in the classic dialect.
    std::vector<numberkind> numkinds;
    std::vector<numberkind> arraykinds;
    // The first data item of each line that holds DATA, for RESTORE.
    std::vector<std::pair<int, int>> datalines; // line number, data index
    // The names of the variable slots, type sign included ("A!", "N$"), so that a session's
    // variables outlive the program they were made by.
    std::vector<std::string> numvarnames, textvarnames, numarraynames, textarraynames;
    // The numbered lines as read (the number, the text after it), in the order of the numbers:
    // for LIST, SAVE, CHAIN MERGE and the like in a program line. The direct line is not one.
    std::vector<std::pair<int, ansistring>> lines;
    // The variables COMMON names anywhere in the program, which CHAIN passes on: the names as
    // in numvarnames and its kin, an array's with "()" after it.
    std::vector<std::string> commons;
    // The first statement of the direct line loaded with the program, -1 without one.
    int directstart = -1;
    int numvars = 0;
    int textvars = 0;
    int numarrays = 0;
    int textarrays = 0;
};

// The first statement of program line `number`, -1 when the program has none.
inline int statementofline(const program& loaded, int number) {
    for (size_t i = 0; i < loaded.statements.size(); ++i)
        if (loaded.statements[i].line == number)
            return static_cast<int>(i);
    return -1;
}

} // namespace zov::basic
