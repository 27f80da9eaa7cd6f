#include "qt/qtkeys.h"

#include "input/mainkeys.h"

#include <unordered_map>

namespace zov {
namespace {

// Named keys, and the punctuation keys of a US keyboard in both shift states.
const std::unordered_map<int, int> namedkeys{
    {Qt::Key_Backspace, 8},     {Qt::Key_Tab, 9},           {Qt::Key_Backtab, 9},
    {Qt::Key_Return, 13},       {Qt::Key_Enter, 13},        {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},      {Qt::Key_Alt, 18},          {Qt::Key_AltGr, 18},
    {Qt::Key_Pause, 19},        {Qt::Key_CapsLock, 20},     {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},        {Qt::Key_PageUp, 33},       {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},          {Qt::Key_Home, 36},         {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},           {Qt::Key_Right, 39},        {Qt::Key_Down, 40},
    {Qt::Key_Insert, 45},       {Qt::Key_Delete, 46},       {Qt::Key_Meta, 91},
    {Qt::Key_Menu, 93},         {Qt::Key_NumLock, 144},     {Qt::Key_ScrollLock, 145},
    {Qt::Key_ParenRight, 48},   {Qt::Key_Exclam, 49},       {Qt::Key_At, 50},
    {Qt::Key_NumberSign, 51},   {Qt::Key_Dollar, 52},       {Qt::Key_Percent, 53},
    {Qt::Key_AsciiCircum, 54},  {Qt::Key_Ampersand, 55},    {Qt::Key_Asterisk, 56},
    {Qt::Key_ParenLeft, 57},    {Qt::Key_Semicolon, 186},   {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},       {Qt::Key_Plus, 187},        {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},        {Qt::Key_Minus, 189},       {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},      {Qt::Key_Greater, 190},     {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},    {Qt::Key_QuoteLeft, 192},   {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BracketLeft, 219}, {Qt::Key_BraceLeft, 219},   {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},         {Qt::Key_BracketRight, 221}, {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222},  {Qt::Key_QuoteDbl, 222}};

// X11 key codes of the digit row, which types accented letters on Czech and Slovak layouts.
constexpr quint32 firstdigitrowkey = 10, lastdigitrowkey = 19;
// A key that types a character but has no code of its own (an accented letter elsewhere).
constexpr int othercharacterkey = 223;

} // namespace

int virtualkeyof(const QKeyEvent& event) {
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    if (const auto found = namedkeys.find(key); found != namedkeys.end())
        return found->second;
    const quint32 scancode = event.nativeScanCode();
    if (scancode >= firstdigitrowkey && scancode <= lastdigitrowkey)
        return scancode == lastdigitrowkey ? '0' : static_cast<int>('1' + scancode - firstdigitrowkey);
    return event.text().isEmpty() ? 0 : othercharacterkey;
}

unsigned shiftof(Qt::KeyboardModifiers modifiers) {
    unsigned flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= shiftheld;
    if (modifiers & Qt::AltModifier)
        flags |= altheld;
    if (modifiers & Qt::ControlModifier)
        flags |= ctrlheld;
    return flags;
}

QString typedtext(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Delete)
        return {};
    return event.text();
}

bool isbreakkey(const QKeyEvent& event) {
    // With Ctrl held, X gives the Pause key the keysym Break, which Qt may leave unnamed.
    constexpr quint32 xkbreak = 0xFF6B;
    return (event.key() == Qt::Key_Pause || event.key() == Qt::Key_Cancel ||
            event.nativeVirtualKey() == xkbreak) &&
           (event.modifiers() & Qt::ControlModifier);
}

bool isclosekey(const QKeyEvent& event) {
    return event.key() == Qt::Key_F4 && (event.modifiers() & Qt::AltModifier);
}

std::unique_ptr<QKeyEvent> keycopy(const QKeyEvent& event) {
    auto copy = std::make_unique<QKeyEvent>(event.type(), event.key(), event.modifiers(),
                                            event.nativeScanCode(), event.nativeVirtualKey(),
                                            event.nativeModifiers(), event.text(),
                                            event.isAutoRepeat(), event.count(), event.device());
    copy->setTimestamp(event.timestamp());
    return copy;
}

} // namespace zov
