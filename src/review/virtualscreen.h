#pragma once
// The virtual screen window: a copy of the 24-line screen in a read-only memo, reviewed with the
// caret keys by line, character and word, with speech and an edge click; F2 tells the caret's
// line and column, Esc returns to the program.
#include "qt/qtext.h"
#include "runtime/ansi.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstddef>

namespace zov {

// Set when a review key has brought the caret to an edge, so that the next key at that edge
// clicks. One flag for every review key; it keeps its value while the window is closed.
extern bool edgereached;

class TForm6 final : public QDialog {
    Q_OBJECT
  public:
    // The window is made once at start-up; showvirtualscreen() uses the last one made.
    explicit TForm6(QWidget* parent = nullptr);
    ~TForm6() override;

    // The screen's copy: every screen line is one memo line (no wrapping).
    QPlainTextEdit* virtualscrmemo;
    // Default and cancel button; Tab does not reach it.
    QPushButton* closebitbtn;

    // Captions from the interface language: the window and the memo text 26, the button text 17.
    void FormCreate();
    // The memo's key events, with the virtual-key code and shiftflags (input/mainkeys.h). Key
    // down runs before the memo acts on the key, key up after it has moved the caret.
    void virtualscrmemoKeyDown(int key, unsigned shift);
    void virtualscrmemoKeyUp(int key, unsigned shift);

    // Puts `text` into the memo (line breaks CR LF) and the caret at its start.
    void settext(const ansistring& text);
    // The memo's text as reviewed, line breaks CR LF.
    const ansistring& reviewtext() const { return text_; }
    // The caret position in reviewtext(): the start of the selection.
    std::size_t caretposition() const;

    // The reviewed line on the braille display, the caret as its cursor.
    void showonbraille();

    // The window showvirtualscreen() opens, or nullptr while none exists.
    static TForm6* instance();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void sayline();
    void braillelinekey(int step);
    ansistring text_;
};

// Opens the virtual screen window on a copy of the screen, unless byte 50730 of the memory image
// is 1 (then nothing happens and keybuffer keeps its key). Empties keybuffer, plays the opening
// chord, announces the window, shows it modally, and after it closes plays the chord again and
// says text 30. Does nothing while no TForm6 exists. A call made while an earlier one is still
// opening, showing or closing the window (a key that arrived meanwhile) only empties keybuffer.
void showvirtualscreen();

// A control's caption as a screen reader should say it: without the accelerator mark ("&Close"
// gives "Close", "&&" gives "&").

} // namespace zov
