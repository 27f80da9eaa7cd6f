#pragma once
// GW-BASIC's error numbers and their messages, for ERR, ERROR and the classic dialect's reports.
#include "basic/basic.h"

#include <string>

namespace zov::basic {

// The number ERR gives for a run failure; 0 for one that no ON ERROR may trap (Break, the
// terminal's limits).
int errornumberof(failure kind);
// The failure of an error number, failure::classicerror for those the terminal has no own text.
failure failureoferror(int number);
// GW-BASIC's message of an error number: "Division by zero"; "Unprintable error" for a number
// without one.
std::string errormessage(int number);

} // namespace zov::basic
