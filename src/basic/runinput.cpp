// INPUT, LINE INPUT, INPUT # and LINE INPUT #, READ from DATA, and RANDOMIZE's question: values
// that come into variables from the user, files and the program's DATA.
#include "basic/inputfields.h"
#include "basic/machine.h"
#include "basic/val.h"
#include "runtime/print.h"
#include "runtime/screen.h"
#include "runtime/services.h"
#include "speech/speaking.h"

#include <cstdlib>
#include <optional>

namespace zov::basic::running {

bool parsenumber(const ansistring& text, double& value) {
    const size_t first = text.find_first_not_of(' ');
    if (first == ansistring::npos) {
        value = 0;
        return true;
    }
    const size_t last = text.find_last_not_of(' ');
    const std::string trimmed = text.substr(first, last - first + 1);
    if (trimmed.size() > 2 && trimmed[0] == '&' && (trimmed[1] == 'H' || trimmed[1] == 'h')) {
        try {
            value = val(trimmed).value();
            return true;
        } catch (const gwerror&) {
            return false;
        }
    }
    char* end = nullptr;
    value = std::strtod(trimmed.c_str(), &end);
    if (end != trimmed.c_str() + trimmed.size())
        return false;
    // strtod also takes hexadecimal, "inf" and "nan": only digits, sign, point and E count here.
    return trimmed.find_first_not_of("+-.0123456789Ee") == std::string::npos;
}

template <bool classic> ansistring machine<classic>::ask(const ansistring& prompt) {
    ansistring answer;
    if (!options_->input || !options_->input(prompt, answer)) {
        if (!breakrequested)
            raise(failure::inputpastend);
        // A break while the answer is typed: CONT asks again.
        resumeat_ = current_;
        raise(failure::breakin);
    }
    return answer;
}

template <bool classic> void machine<classic>::writeprompt(const ansistring& prompt) {
    if (prompt.empty())
        return;
    if constexpr (classic) {
        classicwrite(prompt);
    } else {
        printmode = 1;
        writescreen(prompt);
        speaktext(prompt);
    }
}

template <bool classic> void machine<classic>::terminalinput(const statement& s) {
    if constexpr (!classic)
        for (;;) {
            writeprompt(s.text);
            const ansistring answer = ask(s.text);
            // Several variables take the answer's parts between commas.
            std::vector<ansistring> parts;
            if (s.vars.size() == 1) {
                parts.push_back(answer);
            } else {
                size_t start = 0;
                for (;;) {
                    const size_t comma = answer.find(',', start);
                    parts.push_back(answer.substr(
                        start, comma == ansistring::npos ? ansistring::npos : comma - start));
                    if (comma == ansistring::npos)
                        break;
                    start = comma + 1;
                }
            }
            bool fits = parts.size() == s.vars.size();
            std::vector<double> numbers(parts.size());
            for (size_t i = 0; i < parts.size() && fits; ++i)
                if (!istexttarget(s.vars[i]))
                    fits = parsenumber(parts[i], numbers[i]) && std::isfinite(numbers[i]);
            if (!fits) {
                // An answer that does not fit is asked for again, on a new line.
                if (screencursor.column() > 0)
                    printstring({}, 0);
                continue;
            }
            printstring(answer, 0);
            for (size_t i = 0; i < parts.size(); ++i) {
                if (istexttarget(s.vars[i]))
                    assign(s.vars[i], parts[i]);
                else
                    assign(s.vars[i], num(numbers[i]));
            }
            return;
        }
}

template <bool classic> void machine<classic>::classicinput(const statement& s) {
    std::vector<fieldwant> wants;
    for (const target& t : s.vars)
        wants.push_back(istexttarget(t) ? fieldwant::text : fieldwant::number);
    for (;;) {
        writeprompt(s.text);
        const ansistring answer = ask(s.text);
        classicwrite(answer);
        if (s.slot == 0)
            newline();
        const std::optional<inputanswer> read = readinputanswer(answer, wants);
        if (!read) {
            if (s.slot != 0)
                newline();
            classicwrite("?Redo from start");
            newline();
            continue;
        }
        for (size_t i = 0; i < s.vars.size(); ++i) {
            if constexpr (classic) {
                if (const auto* value = std::get_if<gwnumber>(&read->values[i]))
                    assign(s.vars[i], *value);
                else
                    assign(s.vars[i], ansistring(std::get<std::string>(read->values[i])));
            }
        }
        return;
    }
}

template <bool classic> void machine<classic>::lineinput(const statement& s) {
    writeprompt(s.text);
    const ansistring answer = ask(s.text);
    classicwrite(answer);
    newline();
    assign(s.vars[0], answer);
}

template <bool classic> void machine<classic>::read(const statement& s) {
    for (const target& t : s.vars) {
        if (datanext_ >= program_->data.size())
            raise(failure::outofdata);
        const datum& item = program_->data[datanext_++];
        if (istexttarget(t)) {
            assign(t, item.text);
        } else if constexpr (classic) {
            if (item.quoted)
                raise(failure::typemismatch);
            try {
                assign(t, dataitemnumber(item.text, true));
            } catch (const gwerror& e) {
                // A DATA item that is no number is a syntax error in the DATA line.
                if (e.number() == gwerrornumber::syntaxerror)
                    raisenumber(2);
                throw;
            }
        } else {
            double value;
            if (item.quoted || !parsenumber(item.text, value))
                raise(failure::typemismatch);
            assign(t, num(value));
        }
    }
}

template <bool classic> void machine<classic>::randomizestatement(const statement& s) {
    if constexpr (classic) {
        if (!s.exprs.empty()) {
            random_.randomize(number(s.exprs[0]));
            return;
        }
        // Without a number GW-BASIC asks for the seed.
        for (;;) {
            const ansistring prompt = "Random number seed (-32768 to 32767)? ";
            writeprompt(prompt);
            const ansistring answer = ask(prompt);
            classicwrite(answer);
            newline();
            const std::optional<inputanswer> read = readinputanswer(answer, {fieldwant::number});
            if (read) {
                random_.randomize(gwnumber::integer(cint(std::get<gwnumber>(read->values[0]))));
                return;
            }
            classicwrite("?Redo from start");
            newline();
        }
    } else {
        if (s.exprs.empty())
            randomize();
        else
            randomizewith(number(s.exprs[0]));
    }
}

template <bool classic> void machine<classic>::inputfile(const statement& s) {
    const int file = static_cast<int>(wholeof(number(s.exprs[0])));
    for (const target& t : s.vars) {
        if (istexttarget(t)) {
            assign(t, files_.inputfield(file, fieldwant::text));
        } else if constexpr (classic) {
            const ansistring item = files_.inputfield(file, fieldwant::number);
            assign(t, soft([&] { return dataitemnumber(item, false); }));
        }
    }
}

// The members of this file, made for both dialects.
#define ZOV_MEMBERS(classic)                                                                       \
    template ansistring machine<classic>::ask(const ansistring&);                                  \
    template void machine<classic>::writeprompt(const ansistring&);                                \
    template void machine<classic>::terminalinput(const statement&);                               \
    template void machine<classic>::classicinput(const statement&);                                \
    template void machine<classic>::lineinput(const statement&);                                   \
    template void machine<classic>::read(const statement&);                                        \
    template void machine<classic>::randomizestatement(const statement&);                          \
    template void machine<classic>::inputfile(const statement&);
ZOV_MEMBERS(true)
ZOV_MEMBERS(false)

} // namespace zov::basic::running
