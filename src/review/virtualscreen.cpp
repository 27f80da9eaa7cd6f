#include "review/virtualscreen.h"

#include "braille/braillescreen.h"
#include "input/keystate.h"
#include "input/mainkeys.h"
#include "qt/errorbox.h"
#include "qt/qtext.h"
#include "qt/qtkeys.h"
#include "review/wordreview.h"
#include "runtime/memory.h"
#include "runtime/screen.h"
#include "runtime/services.h"
#include "settings/texts.h"
#include "speech/speaking.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTextCursor>
#include <QVBoxLayout>
#include <string>

namespace zov {

bool edgereached = false;

namespace {

TForm6* activeform = nullptr;

constexpr int f2key = 113;
constexpr int homekey = 36;
constexpr int endkey = 35;
// The byte of the memory image that keeps the virtual screen closed when it is 1.
constexpr double noreviewaddress = 50730;
constexpr int edgeclick = 16;

// The chord that marks entering and leaving the window.
void reviewchord() {
    playtone({300, 450}, 5, 100);
}

} // namespace

TForm6::TForm6(QWidget* parent) : QDialog(parent) {
    virtualscrmemo = new QPlainTextEdit(this);
    virtualscrmemo->setReadOnly(true);
    virtualscrmemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    virtualscrmemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // A read-only memo moves no caret by default; the review needs one.
    virtualscrmemo->setTextInteractionFlags(Qt::TextSelectableByKeyboard |
                                            Qt::TextSelectableByMouse);
    virtualscrmemo->setTabChangesFocus(true);
    virtualscrmemo->installEventFilter(this);
    // The reviewed line on the braille display follows the caret.
    connect(virtualscrmemo, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (isVisible())
            showonbraille();
    });

    closebitbtn = new QPushButton(this);
    closebitbtn->setDefault(true);
    closebitbtn->setFocusPolicy(Qt::ClickFocus);
    connect(closebitbtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(virtualscrmemo);
    layout->addWidget(closebitbtn, 0, Qt::AlignHCenter);
    setFocusProxy(virtualscrmemo);

    const QFontMetrics metrics(virtualscrmemo->font());
    resize(metrics.horizontalAdvance(QString(screencolumns + 6, QLatin1Char('M'))),
           metrics.lineSpacing() * (screenrows + 4) + closebitbtn->sizeHint().height());
    activeform = this;
}

TForm6::~TForm6() {
    if (activeform == this)
        activeform = nullptr;
}

TForm6* TForm6::instance() {
    return activeform;
}

void TForm6::FormCreate() {
    setWindowTitle(qtext(text(textid::screenname)));
    virtualscrmemo->setAccessibleName(qtext(text(textid::screenname)));
    closebitbtn->setText(qtext(text(textid::closebutton)));
    closebitbtn->setAccessibleName(accessiblecaption(closebitbtn->text()));
}

void TForm6::settext(const ansistring& text) {
    text_ = text;
    ansistring shown;
    shown.reserve(text.size());
    for (std::size_t p = 0; p < text.size(); ++p) {
        if (text[p] == '\r' && p + 1 < text.size() && text[p + 1] == '\n')
            continue;
        shown += text[p];
    }
    virtualscrmemo->setPlainText(qtext(shown));
    virtualscrmemo->moveCursor(QTextCursor::Start);
}

std::size_t TForm6::caretposition() const {
    const int view = virtualscrmemo->textCursor().selectionStart();
    return positionfromview(text_, static_cast<std::size_t>(view));
}

void TForm6::virtualscrmemoKeyDown(int key, unsigned) {
    if (speechready)
        stopspeech();
    if (key == f2key && speechready) {
        const std::size_t caret = caretposition();
        speaktext(text(textid::linelabel) + " " + std::to_string(lineof(text_, caret) + 1) + ", " +
                  text(textid::columnlabel) + " " + std::to_string(columnof(text_, caret)));
    }
    if (key == vk::escape)
        reject();
}

void TForm6::virtualscrmemoKeyUp(int key, unsigned shift) {
    if (!speechready)
        return;
    const std::size_t caret = caretposition();
    if (key == vk::up || key == vk::down) {
        const int line = lineof(text_, caret);
        if (edgesignal(line == 0 || line >= linecount(text_), edgereached))
            click(edgeclick);
        sayline();
        return;
    }
    if (key != vk::left && key != vk::right && key != homekey && key != endkey)
        return;
    if (edgesignal(caret == 0 || caret == text_.size(), edgereached))
        click(edgeclick);
    if (text_.empty())
        return;
    if (!(shift & ctrlheld)) {
        // At the end of a line this is the carriage return; at the end of the text nothing.
        speakchar(caret < text_.size() ? text_.substr(caret, 1) : ansistring());
    } else if (key == vk::left || key == vk::right) {
        const ansistring word = wordat(text_, caret);
        if (!word.empty())
            speaktext(word);
    }
}

void TForm6::showonbraille() {
    const std::size_t caret = caretposition();
    brailleshowline(linetext(text_, lineof(text_, caret)), columnof(text_, caret) - 1,
                    [this](int step) { guarded([&] { braillelinekey(step); }); });
}

// The display's line keys act as the arrows: silence, the caret a line up or down (the memo's
// caret event tells a screen reader), the line said, the edge clicked.
void TForm6::braillelinekey(int step) {
    const int key = step < 0 ? vk::up : vk::down;
    virtualscrmemoKeyDown(key, 0);
    virtualscrmemo->moveCursor(step < 0 ? QTextCursor::Up : QTextCursor::Down);
    virtualscrmemoKeyUp(key, 0);
}

void TForm6::sayline() {
    const ansistring line = linetext(text_, lineof(text_, caretposition()));
    speaktext(line.empty() ? text(textid::emptyline) : line);
}

bool TForm6::eventFilter(QObject* watched, QEvent* event) {
    if (watched != virtualscrmemo ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return QDialog::eventFilter(watched, event);
    const auto& keyevent = static_cast<const QKeyEvent&>(*event);
    const int key = virtualkeyof(keyevent);
    const unsigned shift = shiftof(keyevent.modifiers());
    if (event->type() == QEvent::KeyRelease) {
        // A held key: repeated key-downs, and one key-up at the real release.
        if (keyevent.isAutoRepeat())
            return false;
        setkeydown(key, false);
        guarded([&] { virtualscrmemoKeyUp(key, shift); });
        return false;
    }
    setkeydown(key, true);
    guarded([&] { virtualscrmemoKeyDown(key, shift); });
    // Esc has closed the window; the memo has nothing more to do with it.
    return key == vk::escape;
}

void showvirtualscreen() {
    if (peek(noreviewaddress) == 1)
        return;
    TForm6* form = activeform;
    if (!form)
        return;
    // The opening chord, the window's own loop and the closing text all deliver messages, so
    // keys of the main window arrive here again while the window opens, is open or closes. Such a
    // key is taken, and opens nothing: a second window would show again after this one closed.
    static bool reviewing = false;
    keybuffer.clear();
    if (reviewing)
        return;
    reviewing = true;
    struct endreview {
        ~endreview() { reviewing = false; }
    } end;
    form->virtualscrmemo->setFocus();
    form->settext(screentext("\r\n"));
    form->showonbraille();
    reviewchord();
    speaknowait(text(textid::screenname));
    const int result = form->exec();
    brailleshowscreenagain();
    if (result != QDialog::Rejected)
        return;
    reviewchord();
    speaktext(text(textid::endofscreen));
}

} // namespace zov
