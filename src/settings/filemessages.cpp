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

std::string writefailuremessage(const writeerror& failure) {
    const auto cause = [&failure]() -> std::string {
        const auto said = [](textid id) { return ansitoutf8(text(id)); };
        switch (failure.fault) {
        case writefault::denied:
            return said(textid::causedenied);
        case writefault::readonlyfile:
            return said(textid::causereadonlyfile);
        case writefault::notregular:
            return said(textid::causenotregular);
        case writefault::readonlydisk:
            return said(textid::causereadonlydisk);
        case writefault::diskfull:
            return said(textid::causediskfull);
        case writefault::fileinway:
            return said(textid::causefileinway);
        case writefault::missingfolder:
            return said(textid::causemissingfolder);
        case writefault::other:
            break;
        }
        return std::strerror(failure.cause);
    };
    return filledtext(ansitoutf8(text(failure.folder ? textid::foldercannotbemade
                                                      : textid::filecannotbewritten)),
                      failure.path, cause());
}

} // namespace zov
