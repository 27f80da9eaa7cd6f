#pragma once
// The screen control as a screen reader meets it: an accessible object with the terminal role and
// the text interface over the control's text. Screen readers speak the text inserted into a
// terminal as the program's output, where a plain text control's insertions are dropped unless the
// user typed them. So the window replaces the control's text quietly and announces what changed
// itself: each printed text as one insertion of what is spoken of it, the caret left at its end,
// and the lines that scrolled away as one removal. The last text announced is also the accessible
// selection (the memo's own selection stays as it is), which screen readers take as the cause of
// an insertion that they would otherwise drop as the echo of the key just pressed (a score of
// digits after the space bar).
#include <QPlainTextEdit>
#include <QString>
#include <functional>

class QAccessibleEvent;

namespace zov {

// Gives `memo` the terminal's accessible object. Call right after making the memo, before anything
// asks for its accessible object (the first answer is kept for the memo's life).
void makeaccessibleterminal(QPlainTextEdit* memo);

// Replaces the memo's text and puts its caret at `caret`, with no change or caret event of the
// memo's own reaching a screen reader; other objects' events pass as usual.
void settextquietly(QPlainTextEdit* memo, const QString& text, int caret);

// Announcements to a screen reader, made after the memo's text holds the change. Positions are
// offsets in the memo's text.
// `removed` left the text at `position`.
void announceremoved(QPlainTextEdit* memo, int position, const QString& removed);
// `inserted` now stands at `position`: a text-inserted event, then the caret at its end; the
// insertion is the accessible selection until the next one.
void announceinserted(QPlainTextEdit* memo, int position, const QString& inserted);
// `oldtext` at `position` was replaced by `newtext`.
void announceupdated(QPlainTextEdit* memo, int position, const QString& oldtext,
                     const QString& newtext);

// Shows the 24 screen lines in `memo`, the caret at the print position, and announces the last
// change of the screen (runtime/screen.h): the lines that scrolled off the top as a removal and
// the blank lines that came in at the bottom as an update, then the written text as an insertion
// with the caret at its end. Only the part of the text that is spoken is inserted
// (runtime/print.h: leading pause marks are pauses, not text), and a text with leading pause
// marks when its pauses are over, or at the next change of the screen if that comes first; a
// text of pause marks alone is not announced.
void showscreenlines(QPlainTextEdit* memo);

// Called with every event announced to screen readers, also when none listens (Qt hands events
// on only while a screen reader is connected); for tests. nullptr removes it.
void setannouncementlistener(std::function<void(QAccessibleEvent* event)> listener);

} // namespace zov
