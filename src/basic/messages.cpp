#include "basic/basictexts.h"
#include "runtime/cp1250.h"
#include "settings/texts.h"

namespace zov::basic {
namespace {

std::string utf8text(textid n) {
    return ansitoutf8(text(n));
}

std::string replaced(std::string pattern, const std::string& first,
                     const std::string& second = {}) {
    if (const size_t at = pattern.find("%1"); at != std::string::npos)
        pattern.replace(at, 2, first);
    if (const size_t at = pattern.find("%2"); at != std::string::npos)
        pattern.replace(at, 2, second);
    return pattern;
}

} // namespace

std::string expectedphrase(textid n) {
    return utf8text(n);
}

std::string filefailuremessage(const std::string& path) {
    return replaced(utf8text(textid::basiccannotread), path);
}

std::string failuremessage(failure kind, int line, const std::string& detail) {
    const std::string number = std::to_string(line);
    switch (kind) {
    case failure::syntax:
        return replaced(utf8text(textid::basicsyntaxerror), number, detail);
    case failure::nolinenumber:
        return replaced(utf8text(textid::basicnolinenumber), number);
    case failure::encoding:
        return replaced(utf8text(textid::basicbadcharacter), number);
    case failure::duplicateline:
        return replaced(utf8text(textid::basicduplicateline), number);
    case failure::linetoolong:
        return replaced(utf8text(textid::basiclinetoolong), number);
    case failure::toolong:
        return utf8text(textid::basicprogramtoolong);
    case failure::notbuilt:
        return replaced(utf8text(textid::basicnotbuilt), detail, number);
    case failure::classicerror:
        // The direct line's errors name no line.
        return line == directline ? detail
                                  : replaced(utf8text(textid::basicerrorinline), detail, number);
    default:
        break;
    }
    // The run errors' texts follow one another in the order of `failure`.
    const auto id =
        static_cast<textid>(static_cast<int>(textid::basicundefinedline) + static_cast<int>(kind) -
                            static_cast<int>(failure::undefinedline));
    const std::string what = detail.empty() ? utf8text(id) : detail;
    return line == directline ? what : replaced(utf8text(textid::basicerrorinline), what, number);
}

} // namespace zov::basic
