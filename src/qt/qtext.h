#pragma once
// Windows-1250 texts of the terminal to and from the window system's strings.
#include "runtime/ansi.h"

#include <QString>

namespace zov {

QString qtext(const ansistring& text);
// Characters that Windows-1250 has no code for become "?".
ansistring ansitext(const QString& text);

// A caption as a screen reader should say it: without the accelerator mark "&" ("&&" stands for
// one "&").
QString accessiblecaption(const QString& caption);

} // namespace zov
