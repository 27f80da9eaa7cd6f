// The language dialog, driven as a user would: it runs modally while a script, on a timer, presses
// its keys and buttons and answers the message boxes it shows.
#include "qt/qtext.h"
#include "settings/languagedialog.h"
#include "settings/profile.h"
#include "settings/texts.h"
#include "support/modalscript.h"
#include "support/qtapp.h"
#include "support/settingsfolder.h"

#include <QMessageBox>
#include <QRadioButton>
#include <QTest>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using zovtest::acceptmessage;
using zovtest::accessiblename;
using zovtest::modalscript;
using zovtest::utf8;
using zovtest::withapplication;
using Strings = std::vector<std::string>;

// --- The language dialog -----------------------------------------------------------------------

class languagedialog : public zovtest::settingsfolder, private withapplication {
  public:
    zov::TForm3 form;

    // The dialog as start-up makes it, with `settings` in the file.
    void create(const std::string& settings) {
        writefile(settings);
        zov::loadlanguage();
        form.FormCreate();
    }
    std::vector<QString> open(std::vector<modalscript::step> steps) {
        modalscript script(std::move(steps));
        form.environmentsubmenuClick();
        return script.unexpected;
    }
    QRadioButton* entry(int index) const { return form.languagergroup->button(index); }
    void TearDown() override {
        zov::languagebase = 1000;
        settingsfolder::TearDown();
    }
};

TEST_F(languagedialog, liststhelanguagesandkeepsthestoredone) {
    create("[environment]\nlanguage=2000\n");
    EXPECT_EQ(zov::languagebase, 2000) << "filling the list must not change the language";
    ASSERT_EQ(form.languagergroup->count(), 3);
    const char* names[] = {"Čeština", "English", "Slovenčina"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(utf8(entry(i)->text()), names[i]);
        EXPECT_EQ(form.languagergroup->itemnumber(i), (i + 1) * 1000);
    }
    EXPECT_EQ(utf8(form.windowTitle()), "environment settings");
    EXPECT_EQ(utf8(form.languagergroup->title()), "&Language");
}

TEST_F(languagedialog, choosingslovakrecaptionsatonceandokstoresit) {
    create("[environment]\nlanguage=2000\n");
    QString message;
    const auto unexpected = open({[&](QWidget*) {
                                      EXPECT_TRUE(entry(1)->isChecked());
                                      EXPECT_EQ(QApplication::focusWidget(), entry(1));
                                      EXPECT_EQ(utf8(form.windowTitle()), "environment settings");
                                      QTest::keyClick(entry(1), Qt::Key_Down);
                                      EXPECT_TRUE(entry(2)->isChecked());
                                      EXPECT_EQ(utf8(form.windowTitle()), "Nastavenie prostredia");
                                      EXPECT_EQ(utf8(form.okbitbtn->text()), "&Ok");
                                      EXPECT_EQ(utf8(form.cancelbitbtn->text()), "Zrušiť");
                                      form.okbitbtn->click();
                                  },
                                  acceptmessage(message)});
    EXPECT_TRUE(unexpected.empty());
    EXPECT_EQ(utf8(message), "Vykonané zmeny sa prejavia až po najbližšom spustení programu.");
    EXPECT_EQ(zov::languagebase, 3000);
    EXPECT_EQ(zov::readinteger("environment", "language", 0), 3000);
}

TEST_F(languagedialog, okwithoutachangewritesbutsaysnothing) {
    // The same language spelt another way: only a write turns it into "2000".
    create("[environment]\nlanguage=0x7D0\n");
    const auto unexpected = open({[&](QWidget*) { form.okbitbtn->click(); }});
    EXPECT_TRUE(unexpected.empty()) << utf8(unexpected.front());
    EXPECT_EQ(filelines(), (Strings{"[environment]", "language=2000"}));
}

TEST_F(languagedialog, cancelwritesnothingandputsthelanguageback) {
    create("[environment]\nlanguage=2000\n");
    const std::string before = readfile();
    const auto unexpected = open({[&](QWidget*) {
        QTest::keyClick(entry(1), Qt::Key_Up);
        EXPECT_EQ(zov::languagebase, 1000);
        EXPECT_EQ(utf8(zov::qtext(zov::text(zov::textid::cancelbutton))), "Zrušit");
        form.cancelbitbtn->click();
    }});
    EXPECT_TRUE(unexpected.empty());
    EXPECT_EQ(readfile(), before);
    EXPECT_EQ(zov::languagebase, 2000);
    // Opened again, it shows the language in force, in that language.
    open({[&](QWidget*) {
        EXPECT_TRUE(entry(1)->isChecked());
        EXPECT_EQ(utf8(form.windowTitle()), "environment settings");
        form.cancelbitbtn->click();
    }});
}

// A stored language the program does not have is the default one: the dialog shows it chosen, and
// OK stores it without the message of a changed language.
TEST_F(languagedialog, alanguagewithouttextsshowsthedefault) {
    create("[environment]\nlanguage=4000\n");
    const auto unexpected = open({[&](QWidget*) {
        EXPECT_EQ(form.languagergroup->itemindex(), 0);
        EXPECT_EQ(utf8(form.windowTitle()), "Nastavení prostředí");
        form.okbitbtn->click();
    }});
    EXPECT_TRUE(unexpected.empty());
    EXPECT_EQ(zov::languagebase, 1000);
    EXPECT_EQ(zov::readinteger("environment", "language", 0), 1000);
}

} // namespace
