#pragma once
// What the window tests share: one QApplication for the whole test executable, and reading a
// widget's accessible name.
#include <QAccessible>
#include <QApplication>
#include <QWidget>

#include <string>

namespace zovtest {

// Makes the test executable's QApplication on first use; it is never deleted, since widgets of
// every test live and die while it exists.
struct withapplication {
    withapplication() {
        static int argc = 1;
        static char name[] = "windows_test";
        static char* argv[] = {name, nullptr};
        static QApplication* application = new QApplication(argc, argv);
        (void)application;
    }
};

inline QString accessiblename(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

inline std::string utf8(const QString& text) {
    return text.toStdString();
}

} // namespace zovtest
