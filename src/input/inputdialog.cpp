#include "input/inputdialog.h"

#include "braille/braillescreen.h"
#include "input/chords.h"
#include "input/keystate.h"
#include "input/mainkeys.h"
#include "qt/buttonrow.h"
#include "qt/errorbox.h"
#include "qt/qtext.h"
#include "qt/qtkeys.h"
#include "review/virtualscreen.h"
#include "review/wordreview.h"
#include "runtime/host.h"
#include "runtime/memory.h"
#include "runtime/services.h"
#include "settings/settings.h"
#include "settings/texts.h"
#include "speech/speaking.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace zov {

bool editentered = false;
bool editedgereached = false;
ansistring dialogword;
std::size_t dialogwordpos = 0;
ansistring dialogchar;

namespace {

// The dialogs that live, in the order they were made.
std::vector<TForm2*>& forms() {
    static std::vector<TForm2*> made;
    return made;
}

constexpr int deletekey = 46;
constexpr int homekey = 36;
constexpr int endkey = 35;
// The OEM key number 2 ("/" and "?" on a US keyboard) is never echoed.
constexpr int silentkey = 0xBF;
constexpr int keyclick = 2;

} // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    inputedit = new QLineEdit(this);
    Enterbitbtn = new QPushButton(this);
    Enterbitbtn->setDefault(true);
    exitprogrambtn = new QPushButton(this);
    exitprogrambtn->setAutoDefault(false);
    connect(Enterbitbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(exitprogrambtn, &QPushButton::clicked, this, [this] {
        guarded([this] {
            if (endrequested)
                endrequested();
            else
                exitprogrambtnClick();
        });
    });

    QHBoxLayout* buttons = buttonrow({Enterbitbtn, exitprogrambtn});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(inputedit);
    layout->addLayout(buttons);
    setTabOrder(inputedit, Enterbitbtn);
    setTabOrder(Enterbitbtn, exitprogrambtn);
    // The edit text on the braille display, the caret as its cursor.
    const auto showonbraille = [this] {
        if (isVisible())
            brailleshowline(edittext(), static_cast<int>(caretposition()));
    };
    connect(inputedit, &QLineEdit::textChanged, this, showonbraille);
    connect(inputedit, &QLineEdit::cursorPositionChanged, this, showonbraille);

    for (QWidget* control : {static_cast<QWidget*>(inputedit), static_cast<QWidget*>(Enterbitbtn),
                             static_cast<QWidget*>(exitprogrambtn)})
        control->installEventFilter(this);
    resize(379, 71);
    forms().push_back(this);
}

TForm2::~TForm2() {
    forms().erase(std::remove(forms().begin(), forms().end(), this), forms().end());
}

TForm2* TForm2::instance() {
    return forms().empty() ? nullptr : forms().back();
}

void TForm2::FormCreate() {
    setWindowTitle(qtext(text(textid::enterdatatitle)));
    Enterbitbtn->setText(qtext(text(textid::okbutton)));
    exitprogrambtn->setText(qtext(text(textid::exitprogrambutton)));
    inputedit->setAccessibleName(windowTitle());
    Enterbitbtn->setAccessibleName(accessiblecaption(Enterbitbtn->text()));
    exitprogrambtn->setAccessibleName(accessiblecaption(exitprogrambtn->text()));
    savedprefix.clear();
}

void TForm2::FormClose() {
    editentered = false;
    brlprefix.clear();
}

void TForm2::done(int result) {
    // The keys typed next go on to the window beneath, none of them lost on the way.
    const bool handed = handkeyboardback(this);
    brailleshowscreenagain();
    FormClose();
    focused_ = nullptr;
    if (!handed) {
        QDialog::done(result);
        return;
    }
    // Hidden, not closed as QDialog::done closes it: closing destroys the window system's
    // window, and the keys already sent to it, on their way to the window beneath, would be
    // dropped.
    setResult(result);
    hide();
    if (result == QDialog::Accepted)
        emit accepted();
    else if (result == QDialog::Rejected)
        emit rejected();
    emit finished(result);
}

std::optional<QString> TForm2::ask() {
    focused_ = nullptr;
    inputedit->setFocus();
    brailleshowline(edittext(), static_cast<int>(caretposition()));
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return inputedit->text();
}

std::optional<QString> TForm2::askmodeless(const std::function<void()>& meanwhile) {
    focused_ = nullptr;
    inputedit->setFocus();
    brailleshowline(edittext(), static_cast<int>(caretposition()));
    setResult(0);
    show();
    activateWindow();
    while (isVisible()) {
        if (meanwhile)
            meanwhile();
        if (isVisible())
            loop().waitmessages(-1);
    }
    if (result() != QDialog::Accepted)
        return std::nullopt;
    return inputedit->text();
}

ansistring TForm2::edittext() const {
    return ansitext(inputedit->text());
}

std::size_t TForm2::caretposition() const {
    const int position =
        inputedit->hasSelectedText() ? inputedit->selectionStart() : inputedit->cursorPosition();
    return ansitext(inputedit->text().left(position)).size();
}

ansistring TForm2::characterat(std::size_t position) const {
    const ansistring text = edittext();
    return position < text.size() ? text.substr(position, 1) : ansistring();
}

void TForm2::inputeditEnter() {
    brlprefix.clear();
    if (!editentered) {
        editentered = true;
        return;
    }
    stopspeech();
    const ansistring text = edittext();
    speaktext(text.empty() ? zov::text(zov::textid::emptyline) : text);
}

void TForm2::EnterbitbtnEnter() {
    stopspeech();
    editentered = true;
    // Said as it is shown: the accelerator mark is no part of what the button says.
    speaktext(ansitext(accessiblecaption(Enterbitbtn->text())));
}

void TForm2::exitprogrambtnEnter() {
    stopspeech();
    editentered = true;
    speaktext(ansitext(accessiblecaption(exitprogrambtn->text())));
}

ansistring TForm2::keychar(int key) const {
    if (key == silentkey)
        return {};
    return ansitext(eventtext_);
}

void TForm2::inputeditKeyDown(int key, unsigned shift) {
    echokeydown(key, shift);
    if ((key == vk::up || key == vk::down) && !(shift & altheld))
        showvirtualscreen();
    if (key == vk::f4 && (shift & altheld)) {
        if (endrequested) {
            endrequested();
            return;
        }
        guarded([] { saveramimage(); });
        std::_Exit(0);
    }
}

void TForm2::echokeydown(int key, unsigned shift) {
    // The keys typed while this one is said wait for it, so none reaches the box before it.
    const inputhold order;
    stopspeech();
    const std::size_t caret = caretposition();
    if (key == vk::backspace) {
        click(keyclick);
        if (caret > 0)
            speakchar(characterat(caret - 1));
        else
            beep();
    } else if (key == deletekey) {
        click(keyclick);
        if (caret < edittext().size())
            speakchar(characterat(caret));
        else
            beep();
    } else if (key == vk::up && (shift & altheld)) {
        const ansistring text = edittext();
        speaktext(text.empty() ? zov::text(zov::textid::emptyline) : text);
    } else if (!braillekeys) {
        speakchar(keychar(key));
    }
}

void TForm2::inputeditKeyPress(char& key) {
    if (!braillekeys)
        return;
    const inputhold order;
    dialogchar.clear();
    brlchord.clear();
    // Printable keys only type chords here; control characters (Backspace, Enter) still act.
    if (static_cast<unsigned char>(key) >= 32)
        key = 0;
    readchord();
    // A key without dot keys does not end the prefix in the dialog, and the preview leaves the
    // prefix as the last release committed it.
    brlprefix = savedprefix;
    dialogchar = translatechord(brlchord);
    if (!dialogchar.empty())
        speakchar(dialogchar.substr(0, 1));
    brlprefix = savedprefix;
}

void TForm2::insertdialogchar() {
    QString text = inputedit->text();
    const int position =
        inputedit->hasSelectedText() ? inputedit->selectionStart() : inputedit->cursorPosition();
    const QString typed = qtext(dialogchar);
    if (position >= text.size()) {
        inputedit->setText(text + typed);
        inputedit->setCursorPosition(static_cast<int>(inputedit->text().size()));
    } else {
        inputedit->setText(text.insert(position, typed));
        inputedit->setCursorPosition(position + 1);
    }
}

void TForm2::readword() {
    const ansistring text = edittext();
    dialogword.clear();
    dialogwordpos = caretposition() + 1;
    while (dialogwordpos <= text.size() &&
           wordseparators.find(text[dialogwordpos - 1]) == ansistring::npos) {
        dialogword += text[dialogwordpos - 1];
        ++dialogwordpos;
    }
}

void TForm2::inputeditKeyUp(int key, unsigned shift) {
    const inputhold order;
    if (braillekeys) {
        dialogchar = translatechord(brlchord);
        savedprefix = brlprefix;
        brlchord.clear();
        if (!dialogchar.empty()) {
            insertdialogchar();
            dialogchar.clear();
        }
    }
    const bool withctrl = (shift & ctrlheld) != 0;
    const std::size_t caret = caretposition();
    const std::size_t length = edittext().size();
    if (key == vk::left) {
        if (length == 0) {
            editedgereached = true;
        } else if (withctrl) {
            readword();
            speaktext(dialogword);
        } else {
            speakchar(characterat(caret));
        }
        if (caret > 0)
            editedgereached = false;
        else if (editedgereached)
            beep();
        else
            editedgereached = true;
    } else if (key == vk::right) {
        if (caret < length) {
            if (withctrl) {
                readword();
                speaktext(dialogword);
            } else {
                editedgereached = false;
                speakchar(characterat(caret));
            }
        } else if (!editedgereached) {
            editedgereached = true;
            click(keyclick);
        } else {
            click(keyclick);
            beep();
        }
    } else if (key == homekey) {
        speakchar(characterat(caret));
    } else if (key == endkey) {
        click(keyclick);
        beep();
    }
}

[[noreturn]] void TForm2::exitprogrambtnClick() {
    guarded([] { saveramimage(); });
    std::_Exit(0);
}

void TForm2::entered(QWidget* control) {
    if (control == focused_)
        return; // the window got the focus back, the control did not change
    focused_ = control;
    if (control == inputedit)
        inputeditEnter();
    else if (control == Enterbitbtn)
        EnterbitbtnEnter();
    else if (control == exitprogrambtn)
        exitprogrambtnEnter();
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::FocusIn) {
        auto* control = static_cast<QWidget*>(watched);
        // A key typed while the control is announced waits until the control has the focus: the
        // edit box, taking it, selects its text, and the key would replace what it typed.
        const inputhold order;
        guarded([&] { entered(control); });
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    const auto& keyevent = static_cast<const QKeyEvent&>(*event);
    const int key = virtualkeyof(keyevent);
    const unsigned shift = shiftof(keyevent.modifiers());
    if (type == QEvent::KeyRelease) {
        // A held key: repeated key-downs and characters, and one key-up at the real release.
        if (keyevent.isAutoRepeat())
            return false;
        setkeydown(key, false);
        if (watched == inputedit)
            guarded([&] { inputeditKeyUp(key, shift); });
        return false;
    }
    setkeydown(key, true);
    if (watched != inputedit)
        return false;
    eventtext_ = typedtext(keyevent);
    guarded([&] { inputeditKeyDown(key, shift); });
    bool discarded = false;
    if (!eventtext_.isEmpty() && !(shift & altheld)) {
        char typed = ansitext(eventtext_.left(1)).front();
        guarded([&] { inputeditKeyPress(typed); });
        discarded = typed == 0;
    }
    eventtext_.clear();
    return discarded;
}

} // namespace zov
