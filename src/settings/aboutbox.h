#pragma once
// The about box: the product title and version.
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace zov {

// The version the about box shows after text 37 and " ".
inline constexpr const char* programversion = "1.7";

class TAboutbox final : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutbox(QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* ProgramIcon; // the program's icon
    QLabel* ProductName;
    QLabel* Version;
    QLabel* noticelabel; // a fixed line, the same in every language
    QLabel* Comments;    // empty, word-wrapping
    QPushButton* OKButton;

    // Sets the captions in the interface language.
    void FormCreate();
    // Help > About: shows the box modally, centred on the screen; nothing happens when it closes.
    void aboutsubmenuClick();
};

} // namespace zov
