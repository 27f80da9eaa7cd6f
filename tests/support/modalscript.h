#pragma once
// Plays the user's part while a window runs modally, for tests of dialogs without a display
// (QT_QPA_PLATFORM=offscreen). Header-only: the tests that use it link Qt Widgets themselves.
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace zovtest {

// Plays the user's part while a dialog runs modally. Each step runs once on the next modal window
// that opens (the dialog, then a message box it shows) and must close it. A modal window that no
// step expects is closed and reported, and so is one left open (or never activated) too long, so a
// wrong or missing step fails the test instead of hanging it.
class modalscript {
  public:
    using step = std::function<void(QWidget*)>;

    explicit modalscript(std::vector<step> steps) : steps_(steps.begin(), steps.end()) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(5);
        clock_.start();
    }
    ~modalscript() { EXPECT_TRUE(steps_.empty()) << steps_.size() << " step(s) never ran"; }

    // The texts of modal windows that no step expected.
    std::vector<QString> unexpected;

  private:
    void tick() {
        QWidget* window = QApplication::activeModalWidget();
        if (window == nullptr)
            return;
        // A user acts on the window in front, once the window system has activated it.
        if (window == current_ || !window->isActiveWindow()) {
            if (clock_.elapsed() > 10000) {
                ADD_FAILURE() << "a window stayed open (or inactive): "
                              << window->windowTitle().toStdString();
                close(window);
            }
            return;
        }
        current_ = window;
        clock_.restart();
        if (steps_.empty()) {
            const auto* box = qobject_cast<QMessageBox*>(window);
            unexpected.push_back(box ? box->text() : window->windowTitle());
            close(window);
            return;
        }
        const step next = std::move(steps_.front());
        steps_.pop_front();
        next(window);
    }
    static void close(QWidget* window) {
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else
            window->close();
    }

    QTimer timer_;
    QElapsedTimer clock_;
    std::deque<step> steps_;
    QPointer<QWidget> current_;
};

// A step that answers a message box with OK and keeps its text.
inline modalscript::step acceptmessage(QString& text) {
    return [&text](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        ASSERT_NE(box, nullptr) << "expected a message box, got "
                                << window->windowTitle().toStdString();
        text = box->text();
        box->accept();
    };
}

// The same, keeping the text as UTF-8.
inline modalscript::step acceptmessage(std::string& shown) {
    return [&shown](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        ASSERT_NE(box, nullptr) << "expected a message box, got "
                                << window->windowTitle().toStdString();
        shown = box->text().toStdString();
        box->accept();
    };
}

} // namespace zovtest
