#include "qt/accessibleterminal.h"

#include "qt/qtext.h"
#include "runtime/print.h"
#include "runtime/screen.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>
#include <utility>

namespace zov {
namespace {

// What a terminal's accessible side keeps beside its memo.
struct terminalstate {
    // The last printed text announced, as the accessible selection reports it while the memo has
    // no selection of its own: [start, end) in the memo's text, or start -1.
    int announcedstart = -1;
    int announcedend = -1;
    // A text printed with leading pause marks, announced when its pauses are over (or at the next
    // change of the screen, whichever comes first).
    QTimer* pendingtimer = nullptr;
    int pendingposition = 0;
    QString pendingtext;
    // The texts printed since messages were last delivered, announced together as one insertion
    // [start, end) when they are next delivered (or at a change that cannot join them): a screen
    // reader reads each insertion some time after it was announced, and compares it with the
    // selection of that moment, which must still be this insertion.
    int joinedstart = -1;
    int joinedend = -1;
    bool joinedposted = false;
};

// The memos that are terminals; a map so that tests may make several windows.
std::map<const QObject*, terminalstate>& terminals() {
    static std::map<const QObject*, terminalstate> made;
    return made;
}

// Announces the text held back for its pauses, if any.
void announcepending(QPlainTextEdit* memo);
// Announces the texts joined since messages were last delivered, if any.
void announcejoined(QPlainTextEdit* memo);

terminalstate* stateof(const QObject* memo) {
    const auto found = terminals().find(memo);
    return found == terminals().end() ? nullptr : &found->second;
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
    // The memo's own selection; without one, the last printed text announced. Screen readers
    // (Orca's terminal rules among them) take an insertion that follows a Space, Return or Tab key
    // and holds only digits, or a one-character insertion after a typed key, for the echo of
    // typing and drop it, unless the inserted text is the selected text: so a printed score is
    // heard like every other printed text.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0)
            return;
        const QTextCursor cursor = memo()->textCursor();
        if (cursor.hasSelection()) {
            *start = cursor.selectionStart();
            *end = cursor.selectionEnd();
        } else if (const terminalstate* state = stateof(memo()); state && state->announcedstart >= 0) {
            *start = clamped(state->announcedstart);
            *end = clamped(state->announcedend);
        }
    }
    int selectionCount() const override {
        int start = 0, end = 0;
        selection(0, &start, &end);
        return start < end ? 1 : 0;
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index != 0)
            return;
        if (terminalstate* state = stateof(memo()))
            state->announcedstart = state->announcedend = -1;
        QTextCursor cursor = memo()->textCursor();
        cursor.clearSelection();
        memo()->setTextCursor(cursor);
    }
    void setSelection(int index, int start, int end) override {
        if (index != 0)
            return;
        if (terminalstate* state = stateof(memo()))
            state->announcedstart = state->announcedend = -1;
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
    if (object && stateof(object))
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

std::function<void(QAccessibleEvent*)>& announcementlistener() {
    static std::function<void(QAccessibleEvent*)> listener;
    return listener;
}

void send(QAccessibleEvent& event) {
    if (announcementlistener())
        announcementlistener()(&event);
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

void setannouncementlistener(std::function<void(QAccessibleEvent* event)> listener) {
    announcementlistener() = std::move(listener);
}

void makeaccessibleterminal(QPlainTextEdit* memo) {
    static const bool installed = [] {
        QAccessible::installFactory(terminalfactory);
        return true;
    }();
    (void)installed;
    terminalstate& state = terminals()[memo];
    state.pendingtimer = new QTimer(memo);
    state.pendingtimer->setSingleShot(true);
    state.pendingtimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(state.pendingtimer, &QTimer::timeout, memo, [memo] { announcepending(memo); });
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
    if (terminalstate* state = stateof(memo); state && state->announcedstart >= 0) {
        // The announced text moves up with the lines, or goes with them.
        const int length = static_cast<int>(removed.size());
        if (state->announcedstart >= position + length) {
            state->announcedstart -= length;
            state->announcedend -= length;
        } else if (state->announcedend > position) {
            state->announcedstart = state->announcedend = -1;
        }
    }
    QAccessibleTextRemoveEvent event(memo, position, removed);
    send(event);
}

void announceinserted(QPlainTextEdit* memo, int position, const QString& inserted) {
    if (inserted.isEmpty())
        return;
    // The caret stands at the end of the insertion, and the insertion is the accessible
    // selection, when a screen reader asks.
    QTextCursor cursor(memo->document());
    const int end = position + static_cast<int>(inserted.size());
    cursor.setPosition(std::clamp(end, 0, memo->document()->characterCount() - 1));
    quietly(memo, [&] { memo->setTextCursor(cursor); });
    if (terminalstate* state = stateof(memo)) {
        state->announcedstart = position;
        state->announcedend = end;
    }
    QAccessibleTextInsertEvent event(memo, position, inserted);
    send(event);
    QAccessibleTextCursorEvent caret(memo, cursor.position());
    send(caret);
}

namespace {
void announcepending(QPlainTextEdit* memo) {
    terminalstate* state = stateof(memo);
    if (!state || state->pendingtext.isEmpty())
        return;
    state->pendingtimer->stop();
    const QString text = std::exchange(state->pendingtext, QString());
    announceinserted(memo, state->pendingposition, text);
}

void announcejoined(QPlainTextEdit* memo) {
    terminalstate* state = stateof(memo);
    if (!state || state->joinedstart < 0)
        return;
    const int start = std::exchange(state->joinedstart, -1);
    const int end = std::exchange(state->joinedend, -1);
    announceinserted(memo, start, memo->toPlainText().mid(start, end - start));
}
} // namespace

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
    const screenchange& change = lastscreenchange();

    // Only what is spoken is announced, when it is spoken: a screen reader says a printed text's
    // leading pause marks as punctuation ("comma"), where they are pauses before the text.
    const printspeech speech = speechofprint(change.text);
    const QString spoken = qtext(speech.spoken);
    const bool announced = !change.blanked && !change.text.empty() && !spoken.trimmed().isEmpty();
    // The spoken text ends the written one; a text that wrapped holds a line break per wrap.
    int start = 0, end = 0;
    if (announced) {
        end = offset(change.endrow, change.endcolumn);
        start = end;
        for (qsizetype left = spoken.size(); left > 0 && start > 0; --start)
            if (text[start - 1] != QLatin1Char('\n'))
                --left;
    }
    // The length of the lines that scrolled away, with their line breaks.
    int scrolledlength = 0;
    for (const auto& line : change.scrolledoff)
        scrolledlength += static_cast<int>(line.size()) + 1;
    // A text spoken at once joins the texts printed since messages were last delivered, when it
    // follows them on their line and they stay on the screen; anything else announces what was printed before
    // it first, in its order.
    terminalstate* state = stateof(memo);
    const bool joinable = state && announced && speech.pausemarks == 0;
    // Only on one line: a screen reader reads an insertion of several lines again as whole lines,
    // up to the caret's line of the moment, and would say what came after it as well.
    const auto online = [&] {
        const int from = state->joinedend - scrolledlength;
        return state->joinedstart >= scrolledlength && start >= from &&
               !text.mid(from, end - from).contains(QLatin1Char('\n'));
    };
    const bool fits = joinable && state->pendingtext.isEmpty() &&
                      (state->joinedstart < 0 || online());
    if (!fits) {
        announcejoined(memo);
        announcepending(memo);
    }
    const QString before = memo->toPlainText();
    settextquietly(memo, text, offset(screencursor.row(), screencursor.column()));

    if (change.blanked) {
        if (state)
            state->announcedstart = state->announcedend = -1;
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
        // The joined texts moved up with the lines.
        if (state && state->joinedstart >= 0) {
            state->joinedstart -= scrolledlength;
            state->joinedend -= scrolledlength;
        }
    }
    if (!announced)
        return;
    const QString inserted = text.mid(start, end - start);
    if (!state) {
        announceinserted(memo, start, inserted);
        return;
    }
    if (joinable) {
        // The caret stands at the end of the last printed text already.
        QTextCursor cursor(memo->document());
        cursor.setPosition(std::clamp(end, 0, memo->document()->characterCount() - 1));
        quietly(memo, [&] { memo->setTextCursor(cursor); });
        if (state->joinedstart < 0)
            state->joinedstart = start;
        state->joinedend = end;
        if (!std::exchange(state->joinedposted, true))
            QMetaObject::invokeMethod(
                memo,
                [memo] {
                    if (terminalstate* posted = stateof(memo)) {
                        posted->joinedposted = false;
                        announcejoined(memo);
                    }
                },
                Qt::QueuedConnection);
        return;
    }
    state->pendingposition = start;
    state->pendingtext = inserted;
    state->pendingtimer->start(speech.pausemarks * pausemarkms);
}

} // namespace zov
