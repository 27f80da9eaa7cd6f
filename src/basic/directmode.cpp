#include "basic/directmode.h"

#include "basic/errors.h"
#include "basic/linetext.h"
#include "basic/program.h"
#include "basic/reservedwords.h"
#include "runtime/cp1250.h"
#include "runtime/screen.h"
#include "speech/speaking.h"

#include <climits>

namespace zov::basic {
namespace {

void skipblanks(const ansistring& text, size_t& p) {
    while (p < text.size() && text[p] == ' ')
        ++p;
}

ansistring trimmed(const ansistring& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == ansistring::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A line number at the start of `text` (blanks before it skipped): its value (-1 for more than
// 65529) and the position after it; false when the text does not start with a digit.
bool leadingline(const ansistring& text, int& number, size_t& after) {
    size_t p = 0;
    skipblanks(text, p);
    if (p >= text.size() || text[p] < '0' || text[p] > '9')
        return false;
    long value = 0;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
        if (value <= 65529)
            value = value * 10 + (text[p] - '0');
        ++p;
    }
    number = value > 65529 ? -1 : static_cast<int>(value);
    after = p;
    return true;
}

// Up to three whole numbers separated by commas, each of which may be left out ("100,,5").
bool readnumbers(const ansistring& text, std::vector<std::optional<int>>& numbers, size_t most) {
    numbers.clear();
    size_t p = 0;
    for (;;) {
        skipblanks(text, p);
        std::optional<int> value;
        if (p < text.size() && text[p] >= '0' && text[p] <= '9') {
            long read = 0;
            while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
                read = read * 10 + (text[p++] - '0');
                if (read > 65529)
                    return false;
            }
            value = static_cast<int>(read);
        }
        numbers.push_back(value);
        skipblanks(text, p);
        if (p == text.size())
            return numbers.size() <= most;
        if (text[p] != ',')
            return false;
        ++p;
    }
}

// DEF FN, which only a program line may hold.
bool definesfunction(const ansistring& text) {
    const std::vector<linepiece> pieces = splitline(text);
    for (size_t i = 0; i + 1 < pieces.size(); ++i)
        if (pieces[i].what == linepiece::word && pieces[i].text == "DEF") {
            size_t next = i + 1;
            if (pieces[next].text.find_first_not_of(' ') == ansistring::npos &&
                next + 1 < pieces.size())
                ++next;
            if (pieces[next].text == "FN")
                return true;
        }
    return false;
}

} // namespace

directsession::directsession(directhost host) : host_(std::move(host)) {}

void directsession::sessionline(const ansistring& text, bool spoken) {
    if (screencursor.column() > 0) {
        printmode = 0;
        writescreen({});
    }
    if (host_.ownline) {
        host_.ownline(text);
    } else {
        printmode = 0;
        writescreen(text);
    }
    if (spoken && text.find_first_not_of(' ') != ansistring::npos)
        speaktext(text);
}

void directsession::failwith(int number) {
    sessionline(errormessage(number));
    machine_.noteerror(number);
}

void directsession::start() {
    sessionline("Ok");
}

ansistring directsession::autooffer() const {
    return autoing_ ? auto_.offer(store_) : ansistring();
}

void directsession::interrupt() {
    if (!autoing_)
        return;
    autoing_ = false;
    sessionline("Ok");
}

void directsession::enterline(const ansistring& line) {
    editoffer_.clear();
    if (line.find('\x03') != ansistring::npos) {
        interrupt();
        return;
    }
    // The typed line written back, as the typist saw it; they heard it as they typed. AUTO's
    // number is on the screen before it.
    if (autoing_) {
        printmode = 0;
        writescreen(line);
        autoline(line);
        return;
    }
    sessionline(line, false);
    int number = 0;
    size_t after = 0;
    if (leadingline(line, number, after)) {
        if (number >= 0) {
            numberedline(line);
        } else {
            failwith(2);
            sessionline("Ok");
        }
        return;
    }
    if (trimmed(line).empty())
        return;
    noprompt_ = false;
    const bool ok = directline(line) && !noprompt_;
    noprompt_ = false;
    if (!ok)
        return;
    sessionline("Ok");
    if (!editoffer_.empty())
        sessionline(editoffer_);
}

void directsession::numberedline(const ansistring& text) {
    int number = 0;
    size_t after = 0;
    leadingline(text, number, after);
    const ansistring rest = text.substr(after);
    if (trimmed(rest).empty()) {
        if (!store_.removeline(number)) {
            failwith(8); // Undefined line number
            sessionline("Ok");
            return;
        }
    } else {
        store_.setline(number, rest);
    }
    current_ = number;
    programchanged();
}

void directsession::autoline(const ansistring& text) {
    // Enter on a line that exists keeps it; on a new number it stores nothing.
    if (!trimmed(text).empty()) {
        store_.setline(auto_.next, text);
        programchanged();
    }
    current_ = auto_.next;
    if (auto_.next > 65529 - auto_.step) {
        autoing_ = false;
        sessionline("Ok");
        return;
    }
    auto_.next += auto_.step;
    const ansistring offer = auto_.offer(store_);
    printmode = 1;
    writescreen(offer);
    speaktext(offer);
}

void directsession::programchanged() {
    // As in GW-BASIC, an edit forgets the variables but leaves the files open.
    machine_.forgetvariables();
    resumeat_ = -1;
    changed_ = true;
}

bool directsession::directline(const ansistring& text) {
    size_t p = 0;
    skipblanks(text, p);
    const std::string word(reservedwordat(std::string_view(text).substr(p)));
    const ansistring arguments = text.substr(p + word.size());
    if (word == "RUN")
        run(arguments);
    else if (word == "LIST")
        list(arguments);
    else if (word == "DELETE")
        remove(arguments);
    else if (word == "RENUM")
        renum(arguments);
    else if (word == "AUTO")
        return !startauto(arguments);
    else if (word == "EDIT")
        return !edit(arguments);
    else if (word == "SAVE")
        save(arguments);
    else if (word == "LOAD")
        load(arguments, false);
    else if (word == "MERGE")
        load(arguments, true);
    else if (word == "FILES")
        files(arguments);
    else if (word == "NEW" && trimmed(arguments).empty())
        newprogram();
    else if (word == "SYSTEM" && trimmed(arguments).empty()) {
        ended_ = true;
        return false;
    } else if (word == "CONT" && trimmed(arguments).empty()) {
        if (resumeat_ < 0)
            failwith(17); // Can't continue
        else
            runfrom(loadsessionprogram(store_.numbered(), {}), resumeat_);
    } else if (definesfunction(text)) {
        failwith(12); // Illegal direct
    } else {
        const loadedprogram loaded = loadsessionprogram(store_.numbered(), text);
        runfrom(loaded, loaded->directstart);
    }
    return true;
}

void directsession::runfrom(const loadedprogram& loaded, int from) {
    runoptions options;
    options.input = host_.input;
    options.keysended = host_.keysended;
    options.ownline = host_.ownline;
    const auto direct = [&] {
        // A program that put another in its place has no direct line any more.
        return loaded->directstart < 0 || machine_.replacedprogram() ? INT_MAX
                                                                     : loaded->directstart;
    };
    try {
        machine_.run(loaded, from, options);
        // A run that ended in the program cannot go on; a direct line alone leaves CONT be.
        if (machine_.laststatement() < direct())
            resumeat_ = -1;
    } catch (const basicerror& e) {
        const bool inprogram = e.line() != basic::directline;
        if (e.kind() == failure::breakin) {
            const int at = machine_.resumeat();
            resumeat_ = inprogram && at >= 0 && at < direct() ? at : -1;
        } else if (inprogram) {
            resumeat_ = -1;
        }
        takeprogram();
        sessionline(utf8toansi(e.what()));
        if (inprogram) {
            current_ = e.line();
            // A line that cannot be read is offered for mending at once.
            if (e.number() == 2 && store_.hasline(e.line()))
                editoffer_ = store_.listing({e.line(), e.line()}).front();
        }
        return;
    }
    takeprogram();
    // The commands of the direct mode that a program line ended the run with.
    const directrequest request = machine_.request();
    const auto number = [](int value) {
        return value < 0 ? ansistring() : ansistring(std::to_string(value));
    };
    switch (request.what) {
    case directrequest::system:
        ended_ = true;
        noprompt_ = true;
        break;
    case directrequest::edit:
        noprompt_ = edit(number(request.first));
        break;
    case directrequest::autonumber:
        noprompt_ = startauto(number(request.first) +
                              (request.second < 0 ? ansistring() : "," + number(request.second)));
        break;
    case directrequest::none:
        break;
    }
}

void directsession::takeprogram() {
    const loadedprogram replaced = machine_.replacedprogram();
    if (!replaced)
        return;
    store_.clear();
    for (const auto& [number, text] : replaced->lines)
        store_.setline(number, text);
    changed_ = true;
}

void directsession::runprogram() {
    noprompt_ = false;
    run({});
    if (!noprompt_)
        sessionline("Ok");
    noprompt_ = false;
}

void directsession::run(const ansistring& arguments) {
    const ansistring what = trimmed(arguments);
    int from = -1;
    if (!what.empty() && what[0] == '"') {
        if (!load(what, false))
            return;
    } else if (!what.empty()) {
        int number = 0;
        size_t after = 0;
        if (!leadingline(what, number, after) || after != what.size() || number < 0) {
            failwith(2);
            return;
        }
        if (!store_.hasline(number)) {
            failwith(8);
            return;
        }
        from = number;
    }
    machine_.clear();
    resumeat_ = -1;
    const loadedprogram loaded = loadsessionprogram(store_.numbered(), {});
    runfrom(loaded, from < 0 ? 0 : statementofline(*loaded, from));
}

void directsession::list(const ansistring& arguments) {
    const std::optional<linerange> range = readrange(arguments, current_);
    if (!range) {
        failwith(2);
        return;
    }
    const std::vector<int> numbers = store_.numbers(*range);
    for (const ansistring& line : store_.listing(*range))
        sessionline(line);
    if (!numbers.empty())
        current_ = numbers.back();
}

void directsession::remove(const ansistring& arguments) {
    const std::optional<linerange> range = readrange(arguments, current_);
    if (!range) {
        failwith(2);
        return;
    }
    const std::vector<int> numbers = store_.numbers(*range);
    // A single line must exist; a range must hold one.
    if (numbers.empty() || (range->first == range->last && !store_.hasline(range->first))) {
        failwith(5);
        return;
    }
    for (const int number : numbers)
        store_.removeline(number);
    programchanged();
}

void directsession::renum(const ansistring& arguments) {
    std::vector<std::optional<int>> numbers;
    if (!readnumbers(arguments, numbers, 3)) {
        failwith(2);
        return;
    }
    numbers.resize(3);
    const int start = numbers[0].value_or(10);
    const int from = numbers[1].value_or(0);
    const int step = numbers[2].value_or(10);
    std::vector<std::string> undefined;
    if (!store_.renumber(start, from, step, undefined)) {
        failwith(5);
        return;
    }
    for (const std::string& message : undefined)
        sessionline(message);
    programchanged();
}

bool directsession::startauto(const ansistring& arguments) {
    std::vector<std::optional<int>> numbers;
    const ansistring what = trimmed(arguments);
    autonumbering numbering;
    if (what.rfind('.', 0) == 0) {
        numbering.next = current_;
        if (!readnumbers(what.substr(1), numbers, 2) || numbers[0]) {
            failwith(2);
            return false;
        }
    } else if (!readnumbers(what, numbers, 2)) {
        failwith(2);
        return false;
    } else {
        numbering.next = numbers[0].value_or(10);
    }
    numbers.resize(2);
    numbering.step = numbers[1].value_or(10);
    if (numbering.step <= 0) {
        failwith(5);
        return false;
    }
    auto_ = numbering;
    autoing_ = true;
    const ansistring offer = auto_.offer(store_);
    printmode = 1;
    writescreen(offer);
    speaktext(offer);
    return true;
}

bool directsession::edit(const ansistring& arguments) {
    const std::optional<linerange> range = readrange(arguments, current_);
    if (!range || range->first != range->last || trimmed(arguments).empty()) {
        failwith(2);
        return false;
    }
    if (!store_.hasline(range->first)) {
        failwith(8);
        return false;
    }
    current_ = range->first;
    editoffer_ = store_.listing(*range).front();
    sessionline(editoffer_);
    return true;
}

void directsession::newprogram() {
    store_.clear();
    machine_.clear();
    machine_.settracing(false);
    resumeat_ = -1;
    changed_ = false;
    filename_.clear();
}

} // namespace zov::basic
