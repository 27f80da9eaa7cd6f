#include "basic/errors.h"

#include <array>
#include <utility>

namespace zov::basic {
namespace {

constexpr std::array<std::pair<failure, int>, 16> numbers{{
    {failure::nextwithoutfor, 1},
    {failure::returnwithoutgosub, 3},
    {failure::outofdata, 4},
    {failure::illegalfunctioncall, 5},
    {failure::overflow, 6},
    {failure::outofmemory, 7},
    {failure::undefinedline, 8},
    {failure::subscriptoutofrange, 9},
    {failure::duplicatedefinition, 10},
    {failure::divisionbyzero, 11},
    {failure::typemismatch, 13},
    {failure::texttoolong, 15},
    {failure::forwithoutnext, 26},
    {failure::whilewithoutwend, 29},
    {failure::wendwithoutwhile, 30},
    {failure::inputpastend, 62},
}};

const std::pair<int, const char*> messages[] = {
    {1, "NEXT without FOR"},         {2, "Syntax error"},
    {3, "RETURN without GOSUB"},     {4, "Out of DATA"},
    {5, "Illegal function call"},    {6, "Overflow"},
    {7, "Out of memory"},            {8, "Undefined line number"},
    {9, "Subscript out of range"},   {10, "Duplicate Definition"},
    {11, "Division by zero"},        {12, "Illegal direct"},
    {13, "Type mismatch"},           {14, "Out of string space"},
    {15, "String too long"},         {16, "String formula too complex"},
    {17, "Can't continue"},          {18, "Undefined user function"},
    {19, "No RESUME"},               {20, "RESUME without error"},
    {22, "Missing operand"},         {23, "Line buffer overflow"},
    {24, "Device Timeout"},          {25, "Device Fault"},
    {26, "FOR without NEXT"},        {27, "Out of paper"},
    {29, "WHILE without WEND"},      {30, "WEND without WHILE"},
    {50, "FIELD overflow"},          {51, "Internal error"},
    {52, "Bad file number"},         {53, "File not found"},
    {54, "Bad file mode"},           {55, "File already open"},
    {57, "Device I/O error"},        {58, "File already exists"},
    {61, "Disk full"},               {62, "Input past end"},
    {63, "Bad record number"},       {64, "Bad file name"},
    {66, "Direct statement in file"}, {67, "Too many files"},
    {68, "Device Unavailable"},      {69, "Communication buffer overflow"},
    {70, "Permission Denied"},       {71, "Disk not Ready"},
    {72, "Disk media error"},        {73, "Advanced Feature"},
    {74, "Rename across disks"},     {75, "Path/File Access Error"},
    {76, "Path not found"},
};

} // namespace

int errornumberof(failure kind) {
    for (const auto& [f, number] : numbers)
        if (f == kind)
            return number;
    return 0;
}

failure failureoferror(int number) {
    for (const auto& [f, n] : numbers)
        if (n == number)
            return f;
    return failure::classicerror;
}

std::string errormessage(int number) {
    for (const auto& [n, message] : messages)
        if (n == number)
            return message;
    return "Unprintable error";
}

} // namespace zov::basic
