// The application-wide key tap: asked once for every key event from the window system, also for
// a key typed again within the same millisecond as its earlier press, whatever the tap did with
// the keys between them.
#include "app/keytap.h"
#include "support/recorder.h"

#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(keytap, akeytypedagaininthesamemillisecondisaskedforagain) {
    reviewtest::ensureapplication();
    zov::keytap tap;
    std::vector<std::string> asked;
    // The first key goes on, as a key at "ready" does; from then on every event is taken, the
    // shortcut checks too, as the keys of the line it opens are.
    bool taking = false;
    tap.taken = [&](QObject* receiver, QKeyEvent& event) {
        if (receiver->isWindowType() && event.type() != QEvent::ShortcutOverride)
            asked.push_back((event.type() == QEvent::KeyPress ? "down " : "up ") +
                            event.text().toStdString());
        if (event.type() == QEvent::KeyPress && !taking) {
            taking = true;
            return false;
        }
        return taking;
    };
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow* shown = window.windowHandle();
    // As the window system gives them, one right after the other: the keys of fast typing get
    // the same time (the clock of window-system events counts milliseconds).
    for (const Qt::Key key : {Qt::Key_S, Qt::Key_Y, Qt::Key_S}) {
        QTest::keyPress(shown, key);
        QTest::keyRelease(shown, key);
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"down s", "up s", "down y", "up y", "down s", "up s"}));
    tap.taken = {};
}

} // namespace
