#pragma once
// PRINT USING: a format text applied to a list of values.
//
// Number fields: # digit places, one "." decimal point, "," before the point (groups of three),
// a leading or trailing "+" (sign), a trailing "-" (minus sign after the number), "**" (fill
// with *), "$$" (floating dollar), "**$", "^^^^" (exponent form). Text fields: "!" (first
// character), "&" (whole text), "\  \" (two plus the number of blanks between the backslashes). "_"
// writes the next character as it is; every other character is written as it is. A number too wide
// for its field is written whole, after "%". When the values outnumber the fields, the format
// starts again from its beginning.
#include "basic/numbers.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zov::basic {

// One value of a PRINT USING list.
using usingvalue = std::variant<gwnumber, std::string>;

// The formatter, value by value, so that a caller can write each piece before it evaluates the
// next expression (an error in that expression then leaves the earlier pieces written, as in
// GW-BASIC). A format without any field is gwerror 5 (thrown by the constructor); a value that
// does not suit its field (a text for a number field or the reverse) is gwerror 13.
class usingformatter {
  public:
    explicit usingformatter(std::string_view format);
    // The text that goes before this value's field, and the field.
    std::string next(const usingvalue& value);
    // After the last value: the literal text up to the next field or the end of the format
    // (nothing when the format restarted exactly at its end).
    std::string finish();

  private:
    std::string format_;
    std::size_t pos_ = 0;
    bool cyclestart_ = true;  // no value placed since the format last began
    std::string heldliteral_; // literal text before the first field of a cycle
};

// For a format without any field: the text GW-BASIC writes before its Illegal function call
// (the format with "_" escapes resolved).
std::string usingliteral(std::string_view format);

// The whole output of PRINT USING `format`; `values` (with no end of line).
std::string printusing(std::string_view format, const std::vector<usingvalue>& values);

} // namespace zov::basic
