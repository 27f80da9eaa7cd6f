#include "basic/tokens.h"

#include "basic/basictexts.h"
#include "basic/reservedwords.h"
#include "basic/sourcelines.h"
#include "basic/textcase.h"
#include "basic/val.h"

#include <unordered_map>

namespace zov::basic {
namespace {

const std::unordered_map<std::string, kw>& keywords() {
    static const std::unordered_map<std::string, kw> table{
        {"REM", kw::rem},      {"LET", kw::let},     {"PRINT", kw::print},
        {"INPUT", kw::input},  {"GOTO", kw::go_to},  {"GOSUB", kw::gosub},
        {"RETURN", kw::ret},   {"ON", kw::on},       {"IF", kw::if_},
        {"THEN", kw::then},    {"ELSE", kw::else_},  {"FOR", kw::for_},
        {"TO", kw::to},        {"STEP", kw::step},   {"NEXT", kw::next},
        {"WHILE", kw::while_}, {"WEND", kw::wend},   {"DIM", kw::dim},
        {"DATA", kw::data},    {"READ", kw::read},   {"RESTORE", kw::restore},
        {"END", kw::end},      {"STOP", kw::stop},   {"RANDOMIZE", kw::randomize},
        {"CLS", kw::cls},      {"SOUND", kw::sound}, {"BEEP", kw::beep},
        {"CLICK", kw::click},  {"SAY", kw::say},     {"SLEEP", kw::sleep},
        {"NOT", kw::not_},     {"AND", kw::and_},    {"OR", kw::or_},
        {"MOD", kw::mod},      {"OPTION", kw::option},
    };
    return table;
}

// The classic dialect's statements and operators beside those it shares with the terminal's.
const std::unordered_map<std::string, kw>& classickeywords() {
    static const std::unordered_map<std::string, kw> table{
        {"XOR", kw::xor_},      {"EQV", kw::eqv},       {"IMP", kw::imp},
        {"DEFINT", kw::defint}, {"DEFSNG", kw::defsng}, {"DEFDBL", kw::defdbl},
        {"DEFSTR", kw::defstr}, {"DEF", kw::def},       {"FN", kw::fn},
        {"SWAP", kw::swap},     {"ERASE", kw::erase},   {"LOCATE", kw::locate},
        {"WRITE", kw::write},   {"LINE", kw::line},     {"RESUME", kw::resume},
        {"ERROR", kw::error},   {"OPEN", kw::open},     {"CLOSE", kw::close},
        {"KILL", kw::kill},     {"NAME", kw::name},     {"USING", kw::using_},
        {"TAB", kw::tab},       {"SPC", kw::spc},       {"COLOR", kw::color},
        {"KEY", kw::key},       {"WIDTH", kw::width},   {"OFF", kw::off},
        {"PLAY", kw::play},     {"TRON", kw::tron},     {"TROFF", kw::troff},
        {"FIELD", kw::field},   {"GET", kw::get},       {"PUT", kw::put},
        {"LSET", kw::lset},     {"RSET", kw::rset},     {"LOCK", kw::lock},
        {"UNLOCK", kw::unlock}, {"RESET", kw::reset},   {"CHDIR", kw::chdir},
        {"MKDIR", kw::mkdir},   {"RMDIR", kw::rmdir},   {"FILES", kw::files},
        {"ENVIRON", kw::environ}, {"CLEAR", kw::clear}, {"RUN", kw::run},
        {"CHAIN", kw::chain},   {"COMMON", kw::common}, {"NEW", kw::new_},
        {"LIST", kw::list},     {"LOAD", kw::load},     {"MERGE", kw::merge},
        {"SAVE", kw::save},     {"DELETE", kw::delete_}, {"RENUM", kw::renum},
        {"EDIT", kw::edit},     {"AUTO", kw::auto_},    {"CONT", kw::cont},
        {"SYSTEM", kw::system},
    };
    return table;
}

// The terminal's own words, names in the classic dialect.
bool terminalonly(kw word) {
    return word == kw::click || word == kw::say || word == kw::sleep;
}

bool isletter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isdigitchar(char c) {
    return c >= '0' && c <= '9';
}
class lexer {
  public:
    lexer(const ansistring& text, int line, bool classic)
        : text_(text), line_(line), classic_(classic) {}

    std::vector<token> tokens() {
        std::vector<token> out;
        for (;;) {
            while (p_ < text_.size() && (text_[p_] == ' ' || text_[p_] == '\t'))
                ++p_;
            if (p_ >= text_.size())
                break;
            const char c = text_[p_];
            token t;
            if (c == '\'') {
                t.type = token::tkeyword, t.word = kw::rem;
                out.push_back(t);
                p_ = text_.size();
                break;
            }
            if (classic_ && (isdigitchar(c) || c == '&' ||
                             (c == '.' && p_ + 1 < text_.size() && isdigitchar(text_[p_ + 1])))) {
                t.type = token::tnumber;
                readclassicnumber(t);
            } else if (isdigitchar(c) ||
                (c == '.' && p_ + 1 < text_.size() && isdigitchar(text_[p_ + 1]))) {
                t.type = token::tnumber;
                t.number = readnumber();
            } else if (c == '&' && p_ + 1 < text_.size() && asciiupper(text_[p_ + 1]) == 'H') {
                t.type = token::tnumber;
                t.number = readhex();
            } else if (c == '"') {
                t.type = token::ttext;
                const size_t close = text_.find('"', p_ + 1);
                const size_t stop = close == ansistring::npos ? text_.size() : close;
                t.text = text_.substr(p_ + 1, stop - p_ - 1);
                p_ = close == ansistring::npos ? text_.size() : close + 1;
            } else if (isletter(c)) {
                readword(t);
                if (t.type == token::tkeyword && (t.word == kw::rem || t.word == kw::data)) {
                    out.push_back(t);
                    readrest(t.word == kw::data, out);
                    continue;
                }
            } else {
                t.type = token::tsymbol;
                t.symbol = static_cast<unsigned char>(c);
                ++p_;
                const char n = p_ < text_.size() ? text_[p_] : '\0';
                if (c == '<' && n == '=')
                    t.symbol = le, ++p_;
                else if (c == '>' && n == '=')
                    t.symbol = ge, ++p_;
                else if (c == '=' && n == '<')
                    t.symbol = le, ++p_;
                else if (c == '=' && n == '>')
                    t.symbol = ge, ++p_;
                else if ((c == '<' && n == '>') || (c == '>' && n == '<'))
                    t.symbol = ne, ++p_;
            }
            out.push_back(std::move(t));
        }
        out.push_back(token{});
        return out;
    }

  private:
    const ansistring& text_;
    int line_;
    bool classic_;
    size_t p_ = 0;
    bool afterfn_ = false; // the name after FN is read as it is

    double readnumber() {
        const size_t start = p_;
        while (p_ < text_.size() && isdigitchar(text_[p_]))
            ++p_;
        if (p_ < text_.size() && text_[p_] == '.') {
            ++p_;
            while (p_ < text_.size() && isdigitchar(text_[p_]))
                ++p_;
        }
        std::string literal = text_.substr(start, p_ - start);
        if (p_ < text_.size() && (asciiupper(text_[p_]) == 'E' || asciiupper(text_[p_]) == 'D')) {
            size_t q = p_ + 1;
            if (q < text_.size() && (text_[q] == '+' || text_[q] == '-'))
                ++q;
            if (q < text_.size() && isdigitchar(text_[q])) {
                literal += 'E';
                literal += text_.substr(p_ + 1, q - p_ - 1);
                p_ = q;
                while (p_ < text_.size() && isdigitchar(text_[p_]))
                    literal += text_[p_++];
            }
        }
        // A type mark after a number changes nothing: every number is a double.
        if (p_ < text_.size() && (text_[p_] == '!' || text_[p_] == '#'))
            ++p_;
        return std::strtod(literal.c_str(), nullptr); // too big: inf, an overflow when used
    }

    double readhex() {
        p_ += 2;
        long long value = 0;
        size_t digits = 0;
        for (; p_ < text_.size(); ++p_) {
            const char c = asciiupper(text_[p_]);
            int digit;
            if (isdigitchar(c))
                digit = c - '0';
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                break;
            if (++digits > 8)
                failload(failure::syntax, line_, expectedphrase(textid::expectedendofstatement));
            value = value * 16 + digit;
        }
        if (digits == 0)
            failload(failure::syntax, line_, expectedphrase(textid::expectedexpression));
        return static_cast<double>(value);
    }

    void readclassicnumber(token& t) {
        try {
            const numberliteral literal = readnumberliteral(text_, p_);
            if (literal.length == 0)
                failload(failure::syntax, line_, expectedphrase(textid::expectedexpression));
            t.constant = literal.value; // a literal beyond the range reads as the largest number
            p_ += literal.length;
        } catch (const gwerror&) {
            failload(failure::overflow, line_);
        }
        t.number = t.constant.value();
    }

    // A name of the classic dialect: letters, digits and dots, and its type sign.
    void readclassicname(token& t) {
        const size_t start = p_;
        while (p_ < text_.size() &&
               (isletter(text_[p_]) || isdigitchar(text_[p_]) || text_[p_] == '.'))
            ++p_;
        t.type = token::tname;
        for (size_t i = start; i < p_; ++i)
            t.text += asciiupper(text_[i]);
        if (p_ < text_.size() &&
            (text_[p_] == '$' || text_[p_] == '%' || text_[p_] == '!' || text_[p_] == '#'))
            t.text += text_[p_++];
    }

    void readclassicword(token& t) {
        if (afterfn_) {
            afterfn_ = false;
            readclassicname(t);
            return;
        }
        // "GO TO" and "GO SUB" written apart.
        if (asciiupper(text_[p_]) == 'G' && p_ + 1 < text_.size() && asciiupper(text_[p_ + 1]) == 'O') {
            size_t q = p_ + 2;
            while (q < text_.size() && text_[q] == ' ')
                ++q;
            if (q > p_ + 2) {
                const std::string_view rest = std::string_view(text_).substr(q);
                const bool sub = rest.size() >= 3 && asciiupper(rest[0]) == 'S' &&
                                 asciiupper(rest[1]) == 'U' && asciiupper(rest[2]) == 'B';
                if (reservedwordat(rest) == "TO" || sub) {
                    t.type = token::tkeyword;
                    t.word = sub ? kw::gosub : kw::go_to;
                    p_ = q + (sub ? 3 : 2);
                    return;
                }
            }
        }
        const std::string_view word = reservedwordat(std::string_view(text_).substr(p_));
        if (word.empty()) {
            readclassicname(t);
            return;
        }
        p_ += word.size();
        const std::string spelled(word);
        t.type = token::tkeyword;
        if (const auto found = keywords().find(spelled);
            found != keywords().end() && !terminalonly(found->second)) {
            t.word = found->second;
        } else if (const auto own = classickeywords().find(spelled);
                   own != classickeywords().end()) {
            t.word = own->second;
            afterfn_ = t.word == kw::fn;
        } else if (const int fn = functionindex(spelled);
                   fn >= 0 && spelled != "UCASE$" && spelled != "LCASE$") {
            t.word = kw::function, t.fn = fn;
        } else {
            // Not built: an error where the parser meets it. OUTPUT reads OUT PUT, as GW-BASIC
            // has it, and OPEN takes the two.
            t.word = kw::none;
            t.text = spelled;
        }
    }

    void readword(token& t) {
        if (classic_) {
            readclassicword(t);
            return;
        }
        const size_t start = p_;
        while (p_ < text_.size() &&
               (isletter(text_[p_]) || isdigitchar(text_[p_]) || text_[p_] == '.'))
            ++p_;
        std::string word;
        for (size_t i = start; i < p_; ++i)
            word += asciiupper(text_[i]);
        if (p_ < text_.size() && text_[p_] == '$') {
            if (const int fn = functionindex(word + "$");
                fn >= 0 && fn < static_cast<int>(firstclassicfunction)) {
                ++p_;
                t.type = token::tkeyword, t.word = kw::function, t.fn = fn;
                return;
            }
        }
        if (const auto found = keywords().find(word); found != keywords().end()) {
            t.type = token::tkeyword, t.word = found->second;
            return;
        }
        if (const int fn = functionindex(word); fn >= 0 && fn < int(firstclassicfunction)) {
            t.type = token::tkeyword, t.word = kw::function, t.fn = fn;
            return;
        }
        // "GOTO100", "THEN20", "TO10": a keyword written against the number after it.
        size_t letters = 0;
        while (letters < word.size() && isletter(word[letters]))
            ++letters;
        if (letters < word.size() && isdigitchar(word[letters])) {
            const auto found = keywords().find(word.substr(0, letters));
            if (found != keywords().end() && word.find('.') == std::string::npos) {
                t.type = token::tkeyword, t.word = found->second;
                p_ = start + letters;
                return;
            }
        }
        t.type = token::tname;
        t.text = word;
        if (p_ < text_.size() && text_[p_] == '$') {
            t.text += '$';
            ++p_;
        } else if (p_ < text_.size() && (text_[p_] == '!' || text_[p_] == '#')) {
            ++p_; // a type mark on a numeric name changes nothing
        }
    }

    // REM takes the rest of the line; DATA the rest of its statement.
    void readrest(bool data, std::vector<token>& out) {
        token t;
        t.type = token::trest;
        size_t stop = text_.size();
        if (data) {
            bool quoted = false;
            for (size_t i = p_; i < text_.size(); ++i) {
                if (text_[i] == '"')
                    quoted = !quoted;
                else if (text_[i] == ':' && !quoted) {
                    stop = i;
                    break;
                }
            }
        }
        t.text = text_.substr(p_, stop - p_);
        p_ = stop;
        out.push_back(std::move(t));
    }
};

} // namespace

int functionindex(const std::string& name) {
    for (size_t i = 0; i < functions.size(); ++i)
        if (name == functions[i].name)
            return static_cast<int>(i);
    return -1;
}

std::vector<token> readtokens(const ansistring& text, int line, bool classic) {
    return lexer(text, line, classic).tokens();
}

} // namespace zov::basic
