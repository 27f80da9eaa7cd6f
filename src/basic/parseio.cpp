// The statements of the screen and the keyboard, and their file forms: PRINT (with TAB, SPC and
// the separators), PRINT USING, PRINT #, INPUT, INPUT #, LINE INPUT, WRITE and LOCATE.
#include "basic/parser.h"

namespace zov::basic::reading {

// Turns the tokens after a statement's first word into one entry of out_.statements: emit()
// appends it, and its kind, expressions, items and targets are filled in from what is read. A
// leading '#' selects the file form, and the file number then goes first in exprs, ahead of a
// format or values. What follows is mostly gathered in a local list and moved into the entry once
// it has been read. A method may stop at a token it cannot use; statements() then raises the error
// if that token does not end the statement.
void parser::print() {
    node file;
    bool tofile = false;
    if (classic_ && acceptsymbol('#')) {
        file = numeric(expression());
        tofile = true;
        needsymbol(',');
    }
    if (classic_ && acceptword(kw::using_)) {
        node format = textual(expression());
        needsymbol(';');
        statement& s = emit(tofile ? st::printusingfile : st::printusing);
        if (tofile)
            s.exprs.push_back(std::move(file));
        s.exprs.push_back(std::move(format));
        std::vector<printitem> items;
        while (!atstatementend()) {
            printitem item{expression(), 0};
            // Both separators give mode 1 here, so mode 0 is left to a last item with nothing
            // after it.
            if (acceptsymbol(';') || acceptsymbol(','))
                item.mode = 1;
            else if (!atstatementend())
                expectedsign(";");
            items.push_back(std::move(item));
        }
        out_.statements.back().items = std::move(items);
        return;
    }
    statement& s = emit(tofile ? st::printfile : st::print);
    if (tofile)
        s.exprs.push_back(std::move(file));
    std::vector<printitem> items;
    while (!atstatementend()) {
        if (classic_ && (isword(kw::tab) || isword(kw::spc))) {
            const bool tab = take().word == kw::tab;
            needsymbol('(');
            printitem item{numeric(expression()), 1};
            item.what = tab ? printitem::tab : printitem::spc;
            needsymbol(')');
            // TAB and SPC start at mode 1, so TAB(5) "X" joins as if ";" stood between them. Mode
            // 0 needs the statement to end right after ")": in "TAB(5);" the ";" is already taken
            // and mode 1 stays.
            if (acceptsymbol(','))
                item.mode = 2;
            else if (!acceptsymbol(';') && atstatementend())
                item.mode = 0;
            items.push_back(std::move(item));
            continue;
        }
        if (issymbol(';') || issymbol(',')) {
            // A separator with no item before it moves on by itself: "PRINT ,X".
            const std::uint8_t mode = take().symbol == ';' ? 1 : 2;
            // A lone ";" adds no item, but a lone "," must be kept as a text item of its own:
            // PRINT A,,B gives A with mode 2, the text item with mode 2 and B with mode 0.
            if (mode == 2)
                items.push_back({make(op::text), mode});
            continue;
        }
        printitem item{expression(), 0};
        if (acceptsymbol(';'))
            item.mode = 1;
        else if (acceptsymbol(','))
            item.mode = 2;
        else if (!atstatementend())
            item.mode = 1; // items written side by side join like ";"
        items.push_back(std::move(item));
    }
    s.items = std::move(items);
}

void parser::input() {
    if (classic_ && acceptsymbol('#')) {
        node file = numeric(expression());
        needsymbol(',');
        std::vector<target> vars{variable()};
        while (acceptsymbol(','))
            vars.push_back(variable());
        statement& s = emit(st::inputfile);
        s.exprs.push_back(std::move(file));
        s.vars = std::move(vars);
        return;
    }
    // INPUT; keeps the cursor on the line of the answer.
    const bool stay = classic_ && acceptsymbol(';');
    ansistring prompt = "? ";
    if (peek().type == token::ttext) {
        prompt = take().text;
        // "prompt"; asks with a question mark after the prompt, "prompt", without; no prompt
        // is a question mark alone.
        if (acceptsymbol(';'))
            prompt += "? ";
        else if (!acceptsymbol(','))
            expectedsign(";");
    }
    std::vector<target> vars{variable()};
    while (acceptsymbol(','))
        vars.push_back(variable());
    statement& s = emit(st::input);
    s.text = prompt;
    s.vars = std::move(vars);
    s.slot = stay ? 1 : 0;
}

void parser::lineinput() {
    statement& s = emit(st::lineinput);
    if (acceptsymbol('#')) {
        s.kind = st::lineinputfile;
        s.exprs.push_back(numeric(expression()));
        needsymbol(',');
    } else {
        acceptsymbol(';');
        if (peek().type == token::ttext) {
            s.text = take().text;
            if (!acceptsymbol(';'))
                needsymbol(',');
        }
    }
    target t = variable();
    // A numeric variable is refused while the line is read, unlike the mismatches that numeric()
    // and textual() put off until the run.
    if (!istexttarget(t))
        expected(textid::expectedvariable);
    out_.statements.back().vars.push_back(std::move(t));
}

void parser::writestatement() {
    statement& s = emit(st::write);
    if (acceptsymbol('#')) {
        s.kind = st::writefile;
        s.exprs.push_back(numeric(expression()));
        needsymbol(',');
    }
    std::vector<node> values;
    while (!atstatementend()) {
        values.push_back(expression());
        // A trailing separator is accepted, because the loop then finds the end of the statement:
        // WRITE A, holds one value.
        if (!acceptsymbol(',') && !acceptsymbol(';'))
            break;
    }
    for (node& value : values)
        out_.statements.back().exprs.push_back(std::move(value));
}

std::vector<node> parser::optionalnumbers(size_t most) {
    std::vector<node> values;
    for (;;) {
        // A left-out number still gets an entry, so the values keep their positions: LOCATE ,5
        // gives a placeholder and 5, and LOCATE 5, gives 5 and a placeholder. The result has at
        // least one entry, even for LOCATE alone.
        if (issymbol(',') || atstatementend())
            values.push_back(leftout());
        else
            values.push_back(numeric(expression()));
        if (!acceptsymbol(','))
            break;
    }
    if (values.size() > most)
        expected(textid::expectedendofstatement);
    return values;
}

void parser::locatestatement() {
    std::vector<node> values = optionalnumbers(5);
    emit(st::locate).exprs = std::move(values);
}

} // namespace zov::basic::reading
