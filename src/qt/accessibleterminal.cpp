#include "qt/accessibleterminal.h"

#include "qt/qtext.h"
#include "runtime/screen.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <functional>
#include <set>

namespace zov {
namespace {

// The memos that are terminals; a set so that tests may make several windows.
std::set<const QObject*>& terminals() {
    static std::set<const QObject*> made;
    return made;
}

class accessibleterminal final : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit accessibleterminal(QPlainTextEdit* memo)
        : QAccessibleWidget(memo, QAccessible::Terminal) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        state.focusable = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return plaintext();
        return QAccessibleWidget::text(kind);
    }

    // --- selection
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        const QTextCursor cursor = memo()->textCursor();
        if (index == 0 && cursor.hasSelection()) {
            *start = cursor.selectionStart();
            *end = cursor.selectionEnd();
        }
    }
    int selectionCount() const override { return memo()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index != 0)
            return;
        QTextCursor cursor = memo()->textCursor();
        cursor.clearSelection();
        memo()->setTextCursor(cursor);
    }
    void setSelection(int index, int start, int end) override {
        if (index != 0)
            return;
        QTextCursor cursor = memo()->textCursor();
        cursor.setPosition(clamped(start));
        cursor.setPosition(clamped(end), QTextCursor::KeepAnchor);
        memo()->setTextCursor(cursor);
    }

    // --- caret
    int cursorPosition() const override { return memo()->textCursor().position(); }
    void setCursorPosition(int position) override {
        QTextCursor cursor = memo()->textCursor();
        cursor.setPosition(clamped(position));
        memo()->setTextCursor(cursor);
    }

    // --- text
    QString text(int start, int end) const override {
        const QString all = plaintext();
        start = std::clamp(start, 0, static_cast<int>(all.size()));
        end = std::clamp(end, start, static_cast<int>(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(plaintext().size()); }

    // --- geometry
    QRect characterRect(int offset) const override {
        QTextCursor cursor(memo()->document());
        cursor.setPosition(clamped(offset));
        QRect rect = memo()->cursorRect(cursor);
        rect.setWidth(memo()->fontMetrics().horizontalAdvance(QLatin1Char('M')));
        rect.moveTopLeft(memo()->viewport()->mapToGlobal(rect.topLeft()));
        return rect;
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = memo()->viewport()->mapFromGlobal(point);
        return memo()->cursorForPosition(local).position();
    }
    void scrollToSubstring(int start, int) override {
        QTextCursor cursor(memo()->document());
        cursor.setPosition(clamped(start));
        const QRect rect = memo()->cursorRect(cursor);
        if (!memo()->viewport()->rect().contains(rect))
            memo()->verticalScrollBar()->setValue(memo()->verticalScrollBar()->value() +
                                                  rect.top());
    }
    QString attributes(int offset, int* start, int* end) const override {
        // One run of plain text without attributes.
        *start = 0;
        *end = std::max(characterCount(), offset);
        return QString();
    }

  private:
    QPlainTextEdit* memo() const { return static_cast<QPlainTextEdit*>(widget()); }
    QString plaintext() const { return memo()->document()->toPlainText(); }
    int clamped(int position) const { return std::clamp(position, 0, characterCount()); }
};

QAccessibleInterface* terminalfactory(const QString&, QObject* object) {
    if (object && terminals().count(object))
        return new accessibleterminal(static_cast<QPlainTextEdit*>(object));
    return nullptr;
}

// While a memo's text is replaced quietly: that memo, and the update handler that was in force.
QPointer<QObject> quietobject;
QAccessible::UpdateHandler outerhandler = nullptr;

void passon(QAccessibleEvent* event);

void quietfilter(QAccessibleEvent* event) {
    if (quietobject && event->object() == quietobject)
        return;
    passon(event);
}

// Hands an event to where it would have gone without the quiet filter: the update handler that was
// in force before (a test's), else the platform's bridge.
void passon(QAccessibleEvent* event) {
    QAccessible::installUpdateHandler(outerhandler);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(quietfilter);
}

void send(QAccessibleEvent& event) {
    QAccessible::updateAccessibility(&event);
}

// Runs `change` with the events of `object` held back.
void quietly(QObject* object, const std::function<void()>& change) {
    outerhandler = QAccessible::installUpdateHandler(quietfilter);
    quietobject = object;
    change();
    quietobject = nullptr;
    QAccessible::installUpdateHandler(outerhandler);
    outerhandler = nullptr;
}

} // namespace

void makeaccessibleterminal(QPlainTextEdit* memo) {
    static const bool installed = [] {
        QAccessible::installFactory(terminalfactory);
        return true;
    }();
    (void)installed;
    terminals().insert(memo);
    QObject::connect(memo, &QObject::destroyed, [memo] { terminals().erase(memo); });
}

void settextquietly(QPlainTextEdit* memo, const QString& text, int caret) {
    quietly(memo, [&] {
        memo->setPlainText(text);
        QTextCursor cursor(memo->document());
        cursor.setPosition(std::clamp(caret, 0, static_cast<int>(text.size())));
        memo->setTextCursor(cursor);
    });
}

void announceremoved(QPlainTextEdit* memo, int position, const QString& removed) {
    if (removed.isEmpty())
        return;
    QAccessibleTextRemoveEvent event(memo, position, removed);
    send(event);
}

void announceinserted(QPlainTextEdit* memo, int position, const QString& inserted) {
    if (inserted.isEmpty())
        return;
    // The caret stands at the end of the insertion when a screen reader asks.
    QTextCursor cursor(memo->document());
    const int end = position + static_cast<int>(inserted.size());
    cursor.setPosition(std::clamp(end, 0, memo->document()->characterCount() - 1));
    quietly(memo, [&] { memo->setTextCursor(cursor); });
    QAccessibleTextInsertEvent event(memo, position, inserted);
    send(event);
    QAccessibleTextCursorEvent caret(memo, cursor.position());
    send(caret);
}

void announceupdated(QPlainTextEdit* memo, int position, const QString& oldtext,
                     const QString& newtext) {
    if (oldtext.isEmpty() && newtext.isEmpty())
        return;
    QAccessibleTextUpdateEvent event(memo, position, oldtext, newtext);
    send(event);
}

void showscreenlines(QPlainTextEdit* memo) {
    const auto& lines = screenlines();
    // The offset of a row and column in the memo's text: every line and its line break.
    const auto offset = [&](int row, int column) {
        int position = 0;
        for (int r = 0; r < row; ++r)
            position += static_cast<int>(lines[static_cast<size_t>(r)].size()) + 1;
        return position +
               std::min(column, static_cast<int>(lines[static_cast<size_t>(row)].size()));
    };
    QStringList shown;
    for (const auto& line : lines)
        shown << qtext(line);
    const QString text = shown.join(QLatin1Char('\n'));
    const QString before = memo->toPlainText();
    settextquietly(memo, text, offset(screencursor.row(), screencursor.column()));

    const screenchange& change = lastscreenchange();
    if (change.blanked) {
        announceupdated(memo, 0, before, text);
        return;
    }
    if (!change.scrolledoff.empty()) {
        QString removed;
        for (const auto& line : change.scrolledoff)
            removed += qtext(line) + QLatin1Char('\n');
        announceremoved(memo, 0, removed);
        const auto count = static_cast<qsizetype>(change.scrolledoff.size());
        announceupdated(memo, static_cast<int>(text.size() - count), QString(),
                        QString(count, QLatin1Char('\n')));
    }
    if (change.text.empty())
        return;
    const int start = offset(change.startrow, change.startcolumn);
    const int end = offset(change.endrow, change.endcolumn);
    announceinserted(memo, start, text.mid(start, end - start));
}

} // namespace zov
