// The one wait of the window: a pause delivers timers, posted calls and engine reports, and holds
// keys, clicks and shortcuts until it ends, in their order, whichever way they came (straight from
// the window system, or posted back as the accessibility bridge does).
#include "qt/qteventloop.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "qteventloop_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: a shown window's platform parts must not outlive it at exit.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A key as the accessibility bridge hands it back: a posted, non-spontaneous event.
void postkey(QWidget* receiver, Qt::Key key, const QString& text,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}

struct withapplication {
    withapplication() { application(); }
};

struct waits : testing::Test, withapplication {
    zov::qteventloop loop;
    QMainWindow window;
    QLineEdit* edit = new QLineEdit(&window);
    QAction* start = new QAction(&window);
    int started = 0;

    waits() {
        zov::setloop(&loop);
        window.setCentralWidget(edit);
        start->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        window.addAction(start);
        QObject::connect(start, &QAction::triggered, [this] { ++started; });
        window.show();
        window.activateWindow();
        edit->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    ~waits() override { zov::setloop(nullptr); }

    // Runs `action` from the event loop after `ms`.
    void after(int ms, std::function<void()> action) {
        QTimer::singleShot(ms, &loop, std::move(action));
    }
};

TEST_F(waits, PauseDeliversTimersAndPostsButHoldsKeysAndShortcutsInOrder) {
    bool timerfired = false;
    std::atomic<bool> posted{false};
    QString textduringpause = QStringLiteral("unset");
    after(20, [&] { timerfired = true; });
    after(30, [&] { postkey(edit, Qt::Key_A, QStringLiteral("a")); });
    after(60, [&] { QTest::keyClick(edit, Qt::Key_B); }); // as the window system sends it
    after(70, [&] { QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier); }); // a menu command
    after(80, [&] { postkey(edit, Qt::Key_C, QStringLiteral("c")); });
    // An engine's report from its own thread.
    std::thread engine([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        loop.post([&] { posted = true; });
    });
    after(150, [&] { textduringpause = edit->text(); });

    QElapsedTimer clock;
    clock.start();
    loop.pausems(300);
    const qint64 elapsed = clock.elapsed();
    engine.join();

    EXPECT_GE(elapsed, 300);
    EXPECT_TRUE(timerfired);
    EXPECT_TRUE(posted);
    EXPECT_EQ(textduringpause, QString()) << "a key reached the box during the pause";
    EXPECT_EQ(started, 0) << "a shortcut fired during the pause";

    loop.delivermessages();
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    EXPECT_EQ(started, 1);
}

TEST_F(waits, PauseEndsWhenItsConditionTurnsTrue) {
    bool done = false;
    after(30, [&] { done = true; });
    QElapsedTimer clock;
    clock.start();
    loop.pausems(60000, [&] { return done; });
    EXPECT_TRUE(done);
    EXPECT_LT(clock.elapsed(), 30000);
}

TEST_F(waits, CtrlBreakPassesAHold) {
    bool breakseen = false;
    struct watch : QObject {
        bool* seen;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress &&
                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Pause)
                *seen = true;
            return false;
        }
    } watcher;
    watcher.seen = &breakseen;
    edit->installEventFilter(&watcher);
    bool seenduringpause = false;
    after(20, [&] { postkey(edit, Qt::Key_Pause, {}, Qt::ControlModifier); });
    after(100, [&] { seenduringpause = breakseen; });
    loop.pausems(200);
    EXPECT_TRUE(seenduringpause);
    edit->removeEventFilter(&watcher);
}

// A key's handler that waits for its echo: the key typed meanwhile ends the wait and is handled
// after the handler, so it does not overtake the key being handled.
TEST_F(waits, WaitInsideAHoldEndsAtTheNextKeyWithoutDeliveringIt) {
    const zov::inputhold hold;
    after(20, [&] { postkey(edit, Qt::Key_X, QStringLiteral("x")); });
    QElapsedTimer clock;
    clock.start();
    while (!loop.inputheld() && clock.elapsed() < 30000)
        loop.waitmessages(-1);
    EXPECT_TRUE(loop.inputheld());
    EXPECT_EQ(edit->text(), QString());
    loop.holdinput(true); // nested holds release only at the outermost end
    loop.holdinput(false);
    loop.delivermessages();
    EXPECT_EQ(edit->text(), QString());
}

TEST_F(waits, HeldKeysComeAfterTheHoldEnds) {
    {
        const zov::inputhold hold;
        after(10, [&] { postkey(edit, Qt::Key_Y, QStringLiteral("y")); });
        loop.pausems(50);
    }
    EXPECT_FALSE(loop.inputheld());
    loop.delivermessages();
    EXPECT_EQ(edit->text(), QStringLiteral("y"));
}

// What a receiver is handed, in order: "+a" a press of A, "-a" its release.
struct keyrecorder : QObject {
    QStringList seen;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            seen << (event->type() == QEvent::KeyPress ? QStringLiteral("+") : QStringLiteral("-")) +
                        static_cast<QKeyEvent*>(event)->text();
        return false;
    }
};

// A key's release that came just before a hold ended, and was not delivered yet, must not
// overtake its press, which the hold took: the key would count as held down for ever.
TEST_F(waits, InputThatCameBeforeTheHeldKeysWereHandedOverComesAfterThem) {
    keyrecorder recorder;
    edit->installEventFilter(&recorder);
    {
        const zov::inputhold hold;
        QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, {}, "a"));
        loop.pausems(20);
        QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, {}, "a"));
    }
    postkey(edit, Qt::Key_B, QStringLiteral("b"));
    loop.delivermessages();
    loop.delivermessages();
    EXPECT_EQ(recorder.seen, (QStringList{"+a", "-a", "+b", "-b"}));
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
    // A hold that starts in a handler of a held key keeps the rest behind it.
    recorder.seen.clear();
    edit->clear();
    struct holdingfilter : QObject {
        zov::qteventloop* loop;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == "c") {
                const zov::inputhold hold;
                loop->pausems(10);
            }
            return false;
        }
    } holder;
    holder.loop = &loop;
    edit->installEventFilter(&holder);
    {
        const zov::inputhold hold;
        postkey(edit, Qt::Key_C, QStringLiteral("c"));
        postkey(edit, Qt::Key_D, QStringLiteral("d"));
        loop.pausems(20);
    }
    for (int i = 0; i < 5; ++i)
        loop.delivermessages();
    EXPECT_EQ(recorder.seen, (QStringList{"+c", "-c", "+d", "-d"}));
    EXPECT_EQ(edit->text(), QStringLiteral("cd"));
    edit->removeEventFilter(&holder);
    edit->removeEventFilter(&recorder);
}

} // namespace
