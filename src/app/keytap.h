#pragma once
// An application-wide look at every key event before the runtime's hold of input sees it. Made
// right after the runtime's event loop (qt/qteventloop.h) is installed, and before the windows:
// Qt asks application filters in the reverse order of their installation, so the accessibility
// bridge, which installs its own later, still sees a key first, and the hold of input after this.
// The direct mode takes the keys of a line here, in the order the window system delivers them:
// a key held and posted again by the hold could come after a later one.
#include <QKeyEvent>
#include <QObject>
#include <functional>

namespace zov {

class keytap final : public QObject {
  public:
    keytap();
    ~keytap() override;

    // Asked for every key press, key release and shortcut check, with the object it goes to
    // first (a window system's window, or a widget for a key sent or posted); true when it was
    // taken, and then nothing else sees it. Asked once for each event: not again as it goes on to
    // the widget with the focus and its parents, nor for the event being sent by `send`.
    std::function<bool(QObject* receiver, QKeyEvent& event)> taken;

    // Sends `event` to `receiver` past this tap, as the window system's key would go on.
    void send(QObject* receiver, QKeyEvent& event);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // An event let through, known again as it goes on (its address alone could be the next
    // event's, made where it was).
    struct passing {
        const QEvent* event = nullptr;
        QEvent::Type type = QEvent::None;
        int key = 0;
        quint32 scancode = 0;
        quint64 timestamp = 0;
        bool operator==(const passing&) const = default;
    };
    static passing passingof(const QKeyEvent& event);
    const QEvent* sending_ = nullptr;
    passing passed_;
};

} // namespace zov
