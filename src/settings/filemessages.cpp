#include "settings/filemessages.h"

#include "runtime/cp1250.h"
#include "settings/texts.h"

#include <cstring>

namespace zov {

std::string filledtext(std::string pattern, const std::string& first, const std::string& second) {
    if (const size_t at = pattern.find("%1"); at != std::string::npos)
        pattern.replace(at, 2, first);
    if (const size_t at = pattern.find("%2"); at != std::string::npos)
        pattern.replace(at, 2, second);
    return pattern;
}

std::string readfailuremessage(const filereading& reading, const std::string& path) {
    const auto pattern = [](textid id) { return ansitoutf8(text(id)); };
    switch (reading.fault) {
    case filefault::missing:
        return filledtext(pattern(textid::filemissing), path);
    case filefault::denied:
        return filledtext(pattern(textid::filedenied), path);
    case filefault::folder:
        return filledtext(pattern(textid::filefolder), path);
    case filefault::notregular:
        return filledtext(pattern(textid::filenotregular), path);
    case filefault::none:
    case filefault::failed:
        break;
    }
    return filledtext(pattern(textid::filefailed), path, std::strerror(reading.cause));
}

} // namespace zov
