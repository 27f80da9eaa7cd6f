#pragma once
// The language dialog: the user chooses the interface language among those the texts hold; the
// choice is stored in the settings file and shows fully after a restart.
#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <vector>

namespace zov {

// A captioned group of radio buttons, one entry per item, each carrying a number. Selecting an
// entry, by the user or by the program, runs `onclick`; so does selecting the entry that is
// already selected through setitemindex.
class radiogroup final : public QGroupBox {
    Q_OBJECT
  public:
    explicit radiogroup(QWidget* parent = nullptr);

    struct item {
        QString caption;
        int number;
    };
    // Replaces the entries; none is selected afterwards and onclick does not run.
    void setitems(const std::vector<item>& items);
    int count() const { return static_cast<int>(buttons_.size()); }
    // The selected entry counted from 0, -1 when none is.
    int itemindex() const;
    // Selects entry `index`; an index outside the entries selects none and runs nothing.
    void setitemindex(int index);
    int itemnumber(int index) const { return numbers_.at(static_cast<std::size_t>(index)); }
    QRadioButton* button(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }
    // Gives the focus to the selected entry (the group itself takes none), else to the first.
    void focusselected();

    std::function<void()> onclick;

  private:
    void clicked();

    QButtonGroup group_;
    std::vector<QRadioButton*> buttons_;
    std::vector<int> numbers_;
};

class TForm3 final : public QDialog {
    Q_OBJECT
  public:
    explicit TForm3(QWidget* parent = nullptr);

    radiogroup* languagergroup; // one entry per language, numbered by its base
    QPushButton* okbitbtn;
    QPushButton* cancelbitbtn;

    // Fills the list with the languages and sets the captions; languagebase ends as stored in
    // the settings file.
    void FormCreate();
    // An entry was selected: it becomes the interface language, and the dialog re-captions itself
    // at once so that it speaks the language being chosen.
    void languagergroupClick();

    // Settings > Environment: shows the dialog modally with the current language selected. OK
    // stores the language (a failed write raises zov::error) and, when another one was chosen,
    // says in it that the change shows after a restart. Cancel writes nothing and puts
    // languagebase back to the language in force when the dialog opened.
    void environmentsubmenuClick();

  private:
    void setcaptions();
};

} // namespace zov
