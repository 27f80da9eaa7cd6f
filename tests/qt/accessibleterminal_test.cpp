#include "qt/accessibleterminal.h"
#include "runtime/host.h"
#include "runtime/screen.h"

#include <QAccessible>
#include <QApplication>
#include <QTextCursor>
#include <gtest/gtest.h>
#include <string>

namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "accessibleterminal_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// The screen shown in a memo that is a terminal. The events reach no update handler without a
// platform bridge that is on (only a session with an accessibility bus has one): the end-to-end
// run listens to them on the bus.
struct terminal : testing::Test {
    QPlainTextEdit* memo;
    terminal() {
        application();
        memo = new QPlainTextEdit;
        zov::makeaccessibleterminal(memo);
        zov::setscreenobserver([this] { zov::showscreenlines(memo); });
        zov::blankscreen();
    }
    ~terminal() override {
        zov::setscreenobserver(nullptr);
        delete memo;
    }
    static void print(const std::string& text, std::uint8_t mode = 0) {
        zov::printmode = mode;
        zov::writescreen(text);
    }
    QAccessibleTextInterface* textinterface() const {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(memo);
        return accessible ? accessible->textInterface() : nullptr;
    }
};

TEST_F(terminal, isaterminalwiththescreenastext) {
    print("hello");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(memo);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Terminal);
    QAccessibleTextInterface* text = textinterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), memo->toPlainText().size());
    EXPECT_EQ(text->text(0, 5), QStringLiteral("hello"));
    EXPECT_EQ(text->text(0, text->characterCount()), memo->toPlainText());
    int start = 0, end = 0;
    EXPECT_EQ(text->textAtOffset(2, QAccessible::LineBoundary, &start, &end).trimmed(),
              QStringLiteral("hello"));
}

TEST_F(terminal, thecaretstandsattheendofthelastprintedtext) {
    print("first line");
    print("a", 1);
    print("b", 0);
    EXPECT_EQ(textinterface()->cursorPosition(), 83);
    // A scroll: "x" printed on the bottom row moves up to row 22 with the lines above it.
    zov::screencursor.setrow(23);
    print("bottom", 1);
    print("x", 0);
    const QString text = memo->toPlainText();
    EXPECT_EQ(text.count(QLatin1Char('\n')), 23);
    EXPECT_TRUE(text.startsWith(QStringLiteral("ab")));
    const int caret = textinterface()->cursorPosition();
    EXPECT_EQ(text.mid(caret - 7, 7), QStringLiteral("bottomx"));
    EXPECT_EQ(text.mid(caret).count(QLatin1Char('\n')), 1);
}

TEST_F(terminal, otherplaintextcontrolsarenotterminals) {
    QPlainTextEdit other;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&other);
    ASSERT_NE(accessible, nullptr);
    EXPECT_NE(accessible->role(), QAccessible::Terminal);
}

} // namespace
