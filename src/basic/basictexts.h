#pragma once
// The messages of programs of the user's own, made of the interface texts.
#include "basic/basic.h"
#include "settings/textids.h"

#include <string>

namespace zov::basic {

// The phrase of what was expected, UTF-8, for failure::syntax.
std::string expectedphrase(textid text);
// "Cannot read the file NAME." in the interface language.
std::string filefailuremessage(const std::string& path);

} // namespace zov::basic
