#include "qt/accessibleterminal.h"
#include "runtime/host.h"
#include "runtime/screen.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextCursor>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "accessibleterminal_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// The screen shown in a memo that is a terminal. Qt hands its events on only with a platform bridge
// that is on (a session with an accessibility bus and a screen reader): the end-to-end runs listen
// to them on the bus, these tests through the terminal's own listener.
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

// What a screen reader is told: the insertions into the terminal, as position and text.
struct insertion {
    int position;
    QString text;
    bool operator==(const insertion& other) const {
        return position == other.position && text == other.text;
    }
};
std::vector<insertion> heard;
void listen(QAccessibleEvent* event) {
    if (event->type() == QAccessible::TextInserted) {
        const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        heard.push_back({inserted->changePosition(), inserted->textInserted()});
    }
}

struct announcing : terminal {
    announcing() {
        zov::setannouncementlistener(listen);
        heard.clear();
    }
    ~announcing() override { zov::setannouncementlistener(nullptr); }
    // Delivers messages until `count` insertions were heard or 10 s passed; the milliseconds
    // that took.
    static qint64 waitheard(size_t count) {
        QElapsedTimer timer;
        timer.start();
        while (heard.size() < count && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return timer.elapsed();
    }
};

// Each printed text is announced as the part that is spoken, at its place on the screen: leading
// pause marks are pauses, not text, and a text of pause marks alone announces nothing.
TEST_F(announcing, aprintedtextisannouncedaswhatisspoken) {
    const struct {
        std::string printed;
        int offset; // of the spoken part in the line
        const char* spoken;
    } cases[] = {
        {"hello", 0, "hello"},       {"  indented", 0, "  indented"}, {"0", 0, "0"},
        {"-3", 0, "-3"},             {"a, b.", 0, "a, b."},           {",", 0, nullptr},
        {" ;", 0, nullptr},          {";,chce?", 2, "chce?"},         {" .. x", 3, " x"},
    };
    int row = 0;
    for (const auto& c : cases) {
        heard.clear();
        print(c.printed);
        const int linestart = row * 81;
        ++row;
        if (!c.spoken) {
            // Nothing now, and nothing held back that the next change would bring out.
            print("next");
            ++row;
            waitheard(1);
            ASSERT_EQ(heard.size(), 1u) << c.printed;
            EXPECT_EQ(heard[0].text, QStringLiteral("next")) << c.printed;
            continue;
        }
        waitheard(1);
        ASSERT_EQ(heard.size(), 1u) << c.printed;
        EXPECT_EQ(heard[0], (insertion{linestart + c.offset, QString::fromLatin1(c.spoken)}))
            << c.printed;
        EXPECT_EQ(memo->toPlainText().mid(linestart, static_cast<int>(c.printed.size())),
                  QString::fromStdString(c.printed))
            << "the screen keeps what was printed";
    }
}

// A text with leading pause marks is announced when its pauses are over, as it is spoken; the
// next change of the screen brings it out at once, in its order.
TEST_F(announcing, atextafterpausemarksisannouncedafterthepauses) {
    print(",,late");
    EXPECT_TRUE(heard.empty());
    EXPECT_GE(waitheard(1), 2 * 300 - 20);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].text, QStringLiteral("late"));

    heard.clear();
    print(";first");
    print("second");
    EXPECT_EQ(heard.size(), 1u) << "the held text comes out before the next one";
    waitheard(2);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].text, QStringLiteral("first"));
    EXPECT_EQ(heard[1].text, QStringLiteral("second"));
}

// The last text announced is the accessible selection while the memo has none of its own, so
// that a screen reader does not take a printed score for the echo of the key just pressed; it
// moves up when lines scroll away and goes with them.
TEST_F(announcing, thelastannouncedtextisthescreenreadersselection) {
    QAccessibleTextInterface* text = textinterface();
    int start = -1, end = -1;
    EXPECT_EQ(text->selectionCount(), 0);
    print("score");
    waitheard(1);
    print("12");
    waitheard(2);
    ASSERT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(text->text(start, end), QStringLiteral("12"));
    EXPECT_EQ(start, 81);
    EXPECT_FALSE(memo->textCursor().hasSelection()) << "the visible screen selects nothing";
    print(",");
    text->selection(0, &start, &end);
    EXPECT_EQ(text->text(start, end), QStringLiteral("12")) << "a pause mark announces nothing";

    zov::screencursor.setrow(23);
    print(","); // "score" scrolls away
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(text->text(start, end), QStringLiteral("12"));
    print(","); // and "12"
    EXPECT_EQ(text->selectionCount(), 0);

    print("last");
    waitheard(3);
    EXPECT_EQ(text->selectionCount(), 1);
    text->removeSelection(0);
    EXPECT_EQ(text->selectionCount(), 0);
}

// The texts printed on one line before messages are next delivered are announced as one insertion,
// which is the selection then: a screen reader that reads an insertion later still finds it
// selected. Lines that scroll away in between do not part them; a line break or a text with
// leading pause marks does.
TEST_F(announcing, textsprintedatonceareannouncedtogether) {
    QAccessibleTextInterface* text = textinterface();
    zov::screencursor.setrow(23);
    print("count,", 1);
    print(" 1"); // scrolls the line up by a row
    EXPECT_TRUE(heard.empty());
    print("done");
    ASSERT_EQ(heard.size(), 1u) << "the next line announces the joined texts first";
    EXPECT_EQ(heard[0].text, QStringLiteral("count, 1"));
    waitheard(2);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].text, QStringLiteral("done"));

    heard.clear();
    print("a", 1);
    print("b", 1);
    waitheard(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].text, QStringLiteral("ab"));
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, heard[0].position);
    EXPECT_EQ(text->text(start, end), heard[0].text);
    EXPECT_EQ(text->cursorPosition(), end);

    heard.clear();
    print("a", 1);
    print(";b", 1);
    print("c");
    waitheard(3);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].text, QStringLiteral("a"));
    EXPECT_EQ(heard[1].text, QStringLiteral("b"));
    EXPECT_EQ(heard[2].text, QStringLiteral("c"));
}

} // namespace
