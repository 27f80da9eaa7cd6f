// The window's watch on the holds of input: a call that must not run where input is held waits
// for the hold to end, and comes after the input the hold kept.
#include "app/holdwatch.h"
#include "qt/qteventloop.h"
#include "support/recorder.h"

#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class keylog final : public QWidget {
  public:
    std::vector<std::string>& log;
    explicit keylog(std::vector<std::string>& into) : log(into) {}

  protected:
    void keyPressEvent(QKeyEvent* event) override { log.push_back(event->text().toStdString()); }
};

TEST(holdwatch, acallwaitsforaholdtoendandcomesafterthekeysitkept) {
    reviewtest::ensureapplication();
    zov::qteventloop qtloop;
    zov::holdwatch watch(qtloop);
    zov::setloop(&watch);
    std::vector<std::string> log;
    keylog window(log);
    watch.whenfree([&] { log.push_back("free at once"); });
    QTRY_COMPARE_WITH_TIMEOUT(log.size(), std::size_t{1}, 2000);
    {
        const zov::inputhold hold;
        QCoreApplication::postEvent(
            &window, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        watch.whenfree([&] { log.push_back("free after the hold"); });
        EXPECT_TRUE(watch.held());
        // The loop delivers what is not input meanwhile: the call is asked and waits.
        for (int i = 0; i < 20; ++i)
            zov::loop().waitmessages(5);
        EXPECT_EQ(log, std::vector<std::string>{"free at once"});
    }
    QTRY_COMPARE_WITH_TIMEOUT(log.size(), std::size_t{3}, 2000);
    EXPECT_EQ(log, (std::vector<std::string>{"free at once", "a", "free after the hold"}));
    zov::setloop(nullptr);
}

} // namespace
