#include "qt/qtext.h"

#include "runtime/cp1250.h"

#include <QList>

namespace zov {

QString qtext(const ansistring& text) {
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    for (const char c : text)
        result.append(QChar(unicodefromansi(static_cast<unsigned char>(c))));
    return result;
}

ansistring ansitext(const QString& text) {
    ansistring result;
    for (const char32_t codepoint : text.toUcs4()) {
        const int byte = ansifromunicode(codepoint);
        result += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return result;
}

QString accessiblecaption(const QString& caption) {
    QString name;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        name += caption[i];
    }
    return name;
}

} // namespace zov
