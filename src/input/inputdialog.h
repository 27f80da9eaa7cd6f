#pragma once
// The input dialog: a talking one-line data entry. Every key is echoed by speech (or, in braille
// keyboard mode, the chord being typed is previewed), the caret and the words of the text can be
// reviewed with signals at the edges, focus changes are announced, and one button ends the whole
// application. Nothing opens it yet: a caller uses ask().
#include "runtime/ansi.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>

namespace zov {

// The edit box has been entered once since the dialog opened: the first entry is silent, later
// ones say the text. Cleared when the dialog closes.
extern bool editentered;
// A Left or Right key has brought the caret to an edge of the text, so the next one at that edge
// signals. One flag for both edges; it keeps its value between openings.
extern bool editedgereached;
// The word read for Ctrl+Left and Ctrl+Right, and the 1-based position of its next character
// (wide enough for a text of any length).
extern ansistring dialogword;
extern std::size_t dialogwordpos;
// The braille translation being typed in the dialog.
extern ansistring dialogchar;

class TForm2 final : public QDialog {
    Q_OBJECT
  public:
    // The dialog is made once at start-up; instance() is the last one made that still lives (one
    // made for a moment over it gives it back when it goes).
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    QLineEdit* inputedit;        // first in the tab order
    QPushButton* Enterbitbtn;    // the default button: closes with the OK result
    QPushButton* exitprogrambtn; // saves the memory image and ends the process

    // Captions from the interface language (texts 23, 7 and 45); empties savedprefix.
    void FormCreate();
    // Every close: clears editentered and the active braille prefix.
    void FormClose();
    // Focus announcements, when the focus moves to the control from another one of the dialog.
    void inputeditEnter();
    void EnterbitbtnEnter();
    void exitprogrambtnEnter();
    // The edit box's key events, with virtual-key codes and shiftflags (input/mainkeys.h). Key down
    // and the character run before the edit box acts on the key; setting `key` to 0 in
    // inputeditKeyPress keeps the character out of the box. Key up runs after the caret moved.
    void inputeditKeyDown(int key, unsigned shift);
    void inputeditKeyPress(char& key);
    void inputeditKeyUp(int key, unsigned shift);
    [[noreturn]] void exitprogrambtnClick();
    // When set, Alt+F4 in the edit box and the exit button ask for the end through this instead
    // (the main window first asks about work that would be lost); empty, they save the memory
    // image and end the process at once.
    std::function<void()> endrequested;
    // The text the key of the event being handled produces: its character(s), empty for keys
    // that type nothing, for dead keys, and always for the key with code 0xBF.
    ansistring keychar(int key) const;

    // Shows the dialog modally with the edit box focused; the edit box's text after OK, nothing
    // after any other close. The edit box keeps its text for the next opening.
    std::optional<QString> ask();
    // The same without blocking the other windows: the dialog is shown and activated, and the
    // runtime's loop waits (waitmessages) until it closes; `meanwhile`, when given, runs once it
    // shows and again each time the wait wakes while it shows. What reaches the other windows
    // meanwhile is the caller's to see to: the direct mode hands their keys to the dialog, as the
    // window system sends keys to the old window for a moment after the dialog has asked for
    // them, and a modal dialog's owner would drop them.
    std::optional<QString> askmodeless(const std::function<void()>& meanwhile = {});
    // The dialog ask() is called on by callers that hold no pointer, or nullptr.
    static TForm2* instance();

    void done(int result) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ansistring edittext() const;
    // The selection start, counted in characters of edittext().
    std::size_t caretposition() const;
    ansistring characterat(std::size_t position) const;
    void readword();
    // What a key down says and sounds (everything of inputeditKeyDown but the virtual screen and
    // the end of the process).
    void echokeydown(int key, unsigned shift);
    void insertdialogchar();
    void entered(QWidget* control);

    QWidget* focused_ = nullptr; // the control that had the focus last, while the dialog is open
    QString eventtext_;          // the character of the key event being handled
};

} // namespace zov
