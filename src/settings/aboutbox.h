#pragma once
// The about box: the product title and version.
#include "settings/version.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace zov {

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
