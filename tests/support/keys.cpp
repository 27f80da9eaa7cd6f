/*
 * Turns stroke names such as "Ctrl+Right" into Qt key events for a widget. Every press or release
 * goes through send, which parses the name afresh, so both halves of a stroke get the same key,
 * modifiers and text. An unknown name throws std::invalid_argument before its own event is sent;
 * in a list given to type, the strokes before it have already been sent by then.
 */
#include "support/keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <map>
#include <sstream>
#include <stdexcept>

namespace reviewtest {
namespace {

struct stroke {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

stroke parse(std::string name) {
    Qt::KeyboardModifiers modifiers;
    const std::map<std::string, Qt::KeyboardModifier> prefixes{
        {"Ctrl+", Qt::ControlModifier}, {"Alt+", Qt::AltModifier}, {"Shift+", Qt::ShiftModifier}};
    // Passes repeat until one strips nothing, so prefixes may stand in any order. The map is
    // walked as Alt+, Ctrl+, Shift+: "Shift+Alt+a" loses Shift+ in the first pass, Alt+ in the
    // second, and the third ends the loop.
    for (bool found = true; found;) {
        found = false;
        for (const auto& [prefix, modifier] : prefixes) {
            if (name.rfind(prefix, 0) == 0) {
                modifiers |= modifier;
                name.erase(0, prefix.size());
                found = true;
            }
        }
    }
    const std::map<std::string, std::pair<Qt::Key, QString>> named{
        {"Up", {Qt::Key_Up, {}}},
        {"Down", {Qt::Key_Down, {}}},
        {"Left", {Qt::Key_Left, {}}},
        {"Right", {Qt::Key_Right, {}}},
        {"Home", {Qt::Key_Home, {}}},
        {"End", {Qt::Key_End, {}}},
        {"Backspace", {Qt::Key_Backspace, QStringLiteral("\b")}},
        {"Delete", {Qt::Key_Delete, QStringLiteral("\x7f")}},
        {"Enter", {Qt::Key_Return, QStringLiteral("\r")}},
        {"Esc", {Qt::Key_Escape, QStringLiteral("\x1b")}},
        {"Tab", {Qt::Key_Tab, QStringLiteral("\t")}},
        {"F2", {Qt::Key_F2, {}}},
        {"F4", {Qt::Key_F4, {}}},
        {"Space", {Qt::Key_Space, QStringLiteral(" ")}},
        {"Slash", {Qt::Key_Slash, QStringLiteral("/")}},
    };
    if (const auto found = named.find(name); found != named.end())
        return {found->second.first, modifiers, found->second.second};
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        // Qt numbers the letter keys in sequence, so 'c' gives Qt::Key_A + 2, which is Qt::Key_C.
        const auto key = static_cast<Qt::Key>(Qt::Key_A + (name[0] - 'a'));
        // A letter with Ctrl carries no text; with Shift it keeps the lowercase character as its
        // text.
        return {key, modifiers,
                modifiers & Qt::ControlModifier ? QString() : QString(QLatin1Char(name[0]))};
    }
    throw std::invalid_argument("unknown key " + name);
}

void send(QWidget* widget, QEvent::Type type, const std::string& name, bool autorepeat) {
    const stroke s = parse(name);
    if (!autorepeat) {
        QTest::sendKeyEvent(type == QEvent::KeyPress ? QTest::Press : QTest::Release, widget, s.key,
                            s.text, s.modifiers);
        return;
    }
    // QTest sends no auto-repeat: what the window system sends for a held key.
    QKeyEvent event(type, s.key, s.modifiers, s.text, true);
    QApplication::sendEvent(widget, &event);
}

} // namespace

void press(QWidget* widget, const std::string& name, bool autorepeat) {
    send(widget, QEvent::KeyPress, name, autorepeat);
}

void release(QWidget* widget, const std::string& name, bool autorepeat) {
    send(widget, QEvent::KeyRelease, name, autorepeat);
}

void type(QWidget* widget, const std::string& strokes) {
    std::istringstream words(strokes);
    // Extraction skips runs of blanks, so an empty or blank string sends nothing.
    for (std::string name; words >> name;) {
        press(widget, name);
        release(widget, name);
    }
}

} // namespace reviewtest
