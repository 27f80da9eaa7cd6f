#pragma once
// The text of a program line as the direct mode keeps it: read into pieces the way GW-BASIC's
// tokeniser reads it, so that a line is listed in GW-BASIC's form and its line references can be
// renumbered. Pure functions on Windows-1250 text.
#include "runtime/ansi.h"

#include <functional>
#include <vector>

namespace zov::basic {

struct linepiece {
    enum kind {
        verbatim,   // a text in quotes, a REM or ' comment, the items of DATA, blanks, symbols
        word,       // a reserved word, in capitals
        name,       // a variable's name, in capitals
        number,     // a numeric literal, in the form a listing writes it ("1!", "12345678#")
        linenumber, // a line reference: after GOTO, GOSUB, THEN, ELSE, RESTORE, RESUME, RUN,
                    // RETURN, LIST, LLIST, DELETE, EDIT, and after ERL and a comparison
    } what = verbatim;
    ansistring text;
    int line = 0; // a line reference's number
};

// The pieces of the text after a line's number. Joined, they are the line's listed form.
std::vector<linepiece> splitline(const ansistring& text);
ansistring joinpieces(const std::vector<linepiece>& pieces);

// The listed form of the text after a line's number: words and names in capitals outside texts,
// comments and DATA, "?" as PRINT, "GO TO" as GOTO, numbers in their listed form.
ansistring listform(const ansistring& text);

// Each line reference of `text` given to `change`, which may change its number; the text with
// the changed references.
ansistring changelinereferences(const ansistring& text, const std::function<void(int&)>& change);

} // namespace zov::basic
