#include "basic/printusing.h"

#include "basic/numberformat.h"

#include <optional>

namespace zov::basic {

namespace {

struct usingfield {
    bool text = false;
    std::size_t length = 0; // characters of the format it spans
    // number fields
    std::string tokens;
    int before = 0;
    int decimals = 0;
    bool comma = false;
};

std::optional<usingfield> textfield(std::string_view f, std::size_t pos) {
    if (pos >= f.size())
        return std::nullopt;
    usingfield field;
    field.text = true;
    if (f[pos] == '!' || f[pos] == '&') {
        field.length = 1;
        field.tokens = std::string(1, f[pos]);
        return field;
    }
    if (f[pos] != '\\')
        return std::nullopt;
    for (std::size_t i = pos + 1; i < f.size(); ++i) {
        if (f[i] == '\\') {
            field.length = i - pos + 1;
            field.tokens = std::string(f.substr(pos, field.length));
            return field;
        }
        if (f[i] != ' ')
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<usingfield> numberfield(std::string_view f, std::size_t pos) {
    usingfield field;
    std::size_t i = pos;
    auto peek = [&](std::size_t at) { return at < f.size() ? f[at] : '\0'; };
    const bool leadingplus = peek(i) == '+';
    if (leadingplus)
        ++i;
    const char lead = peek(i);
    if (lead == '$' || lead == '*') {
        // Two of them; the format's last character alone also counts.
        const std::size_t take = std::min<std::size_t>(2, f.size() - i);
        if (f[i + take - 1] != lead)
            return std::nullopt;
        i += take;
        if (lead == '*') {
            field.before += 2;
            if (peek(i) == '$')
                ++i;
        } else {
            field.before += 1;
        }
    }
    const char c = peek(i);
    bool dot = c == '.';
    if (dot)
        ++i;
    if (c == '.' || c == '#') {
        for (;;) {
            const char d = peek(i);
            if (!dot && d == '.') {
                dot = true;
                ++i;
            } else if (d == '#' || (!dot && d == ',')) {
                ++i;
                if (dot) {
                    ++field.decimals;
                } else {
                    ++field.before;
                    if (d == ',')
                        field.comma = true;
                }
            } else {
                break;
            }
        }
    }
    if (field.before + field.decimals == 0)
        return std::nullopt;
    if (f.substr(i, 4) == "^^^^")
        i += 4;
    if (!leadingplus && (peek(i) == '-' || peek(i) == '+'))
        ++i;
    field.length = i - pos;
    field.tokens = std::string(f.substr(pos, field.length));
    return field;
}

std::optional<usingfield> fieldat(std::string_view f, std::size_t pos) {
    if (auto t = textfield(f, pos))
        return t;
    return numberfield(f, pos);
}

std::string formattext(const usingfield& field, const std::string& s) {
    if (field.tokens == "&")
        return s;
    std::string out = s.substr(0, field.tokens.size());
    out.resize(field.tokens.size(), ' ');
    return out;
}

std::string formatnumber(const usingfield& field, const gwnumber& number) {
    const gwnumber value = number.isinteger() ? tosingle(number) : number;
    const std::string& tokens = field.tokens;
    int before = field.before;
    if (before + field.decimals > 24)
        throw gwerror(gwerrornumber::illegalfunctioncall);
    const bool dollar = tokens.find('$') != std::string::npos;
    const bool forcedot = tokens.find('.') != std::string::npos;
    const bool negative = value.isnegative();
    std::string out, aftersign;
    if (tokens.front() == '+') {
        out += negative ? '-' : '+';
    } else if (tokens.back() == '+') {
        aftersign = negative ? "-" : "+";
    } else if (tokens.back() == '-') {
        aftersign = negative ? "-" : " ";
    } else {
        if (negative)
            out += '-';
        // Without a sign place of its own, a digit place holds the minus sign.
        if (!dollar && before > 0)
            --before;
    }
    if (dollar)
        out += '$';
    const gwnumber magnitude = absolute(value);
    if (tokens.find('^') != std::string::npos)
        out += scientifictext(magnitude, before, field.decimals, forcedot, field.comma);
    else
        out += fixedtext(magnitude, field.decimals, forcedot, field.comma);
    out += aftersign;
    if (out.size() < tokens.size()) {
        if (out.rfind(".", 0) == 0)
            out.insert(0, "0");
        else if (out.rfind("+.", 0) == 0 || out.rfind("-.", 0) == 0)
            out.insert(1, "0");
    }
    if (out.size() > tokens.size())
        return '%' + out;
    const char fill = tokens.find('*') != std::string::npos ? '*' : ' ';
    return std::string(tokens.size() - out.size(), fill) + out;
}

bool hasfield(std::string_view f) {
    for (std::size_t i = 0; i < f.size();) {
        if (f[i] == '_') {
            i += 2;
            continue;
        }
        if (fieldat(f, i))
            return true;
        ++i;
    }
    return false;
}

} // namespace

usingformatter::usingformatter(std::string_view format) : format_(format) {
    if (!hasfield(format_))
        throw gwerror(gwerrornumber::illegalfunctioncall);
}

std::string usingformatter::next(const usingvalue& value) {
    std::string out;
    for (;;) {
        if (pos_ >= format_.size()) {
            cyclestart_ = true;
            heldliteral_.clear();
            pos_ = 0;
            continue;
        }
        std::string literal;
        if (format_[pos_] == '_') {
            literal = pos_ + 1 < format_.size() ? format_[pos_ + 1] : '_';
            pos_ += 2;
        } else if (const auto field = fieldat(format_, pos_)) {
            if (cyclestart_) {
                out += heldliteral_;
                heldliteral_.clear();
                cyclestart_ = false;
            }
            if (field->text) {
                const auto* s = std::get_if<std::string>(&value);
                if (!s)
                    throw gwerror(gwerrornumber::typemismatch);
                out += formattext(*field, *s);
            } else {
                const auto* n = std::get_if<gwnumber>(&value);
                if (!n)
                    throw gwerror(gwerrornumber::typemismatch);
                out += formatnumber(*field, *n);
            }
            pos_ += field->length;
            return out;
        } else {
            literal = format_[pos_];
            ++pos_;
        }
        (cyclestart_ ? heldliteral_ : out) += literal;
    }
}

std::string usingformatter::finish() {
    std::string out;
    while (pos_ < format_.size()) {
        std::string literal;
        if (format_[pos_] == '_') {
            literal = pos_ + 1 < format_.size() ? format_[pos_ + 1] : '_';
            pos_ += 2;
        } else if (fieldat(format_, pos_)) {
            break;
        } else {
            literal = format_[pos_];
            ++pos_;
        }
        if (!cyclestart_)
            out += literal;
    }
    return out;
}

std::string usingliteral(std::string_view format) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '_')
            out += i + 1 < format.size() ? format[++i] : '_';
        else
            out += format[i];
    }
    return out;
}

std::string printusing(std::string_view format, const std::vector<usingvalue>& values) {
    usingformatter formatter(format);
    std::string out;
    for (const auto& value : values)
        out += formatter.next(value);
    return out + formatter.finish();
}

} // namespace zov::basic
