// The sound dialog, the language dialog and the about box, driven as a user would: each dialog
// runs modally while a script, on a timer, presses its keys and buttons and answers the message
// boxes it shows.
#include "app/qtext.h"
#include "runtime/services.h"
#include "settings/profile.h"
#include "settings/settingsfolder.h"
#include "settings/taboutbox.h"
#include "settings/texts.h"
#include "settings/tform3.h"
#include "sound/tform5.h"
#include "speech/speaking.h"
#include "support/fakes.h"
#include "support/modalscript.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

struct withapplication {
    withapplication() {
        static int argc = 1;
        static char name[] = "dialogs_test";
        static char* argv[] = {name, nullptr};
        // Never deleted: widgets of every test live and die while it exists.
        static QApplication* application = new QApplication(argc, argv);
        (void)application;
    }
};

using zovtest::acceptmessage;
using zovtest::modalscript;

QString accessiblename(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

// --- The sound dialog --------------------------------------------------------------------------

class sounddialog : public zovtest::settingsfolder, private withapplication {
  public:
    zovtest::fakehost host;
    zov::TForm5 form;
    QAction voicemenu;

    void SetUp() override {
        settingsfolder::SetUp();
        zov::languagebase = 2000;
        form.FormCreate();
        zov::voiceallowed = true;
        zov::soundsallowed = true;
        zov::soundvolume = 0;
        voicemenu.setEnabled(true);
    }
    void TearDown() override {
        zov::voiceallowed = false;
        zov::soundsallowed = true;
        zov::soundvolume = 0;
        settingsfolder::TearDown();
    }

    void open(std::vector<modalscript::step> steps) {
        modalscript script(std::move(steps));
        form.soundssubmenuClick(&voicemenu);
        EXPECT_TRUE(script.unexpected.empty()) << utf8(script.unexpected.front());
    }
    const Strings& played() const { return host.waves.log; }
    int storedvolume() const { return zov::readinteger("sounds", "sndvolume", 12345); }
    int storedvoice() const { return zov::readinteger("voice", "voiceallowed", 12345); }
};

TEST(sounddialogvolume, barpositionsanddecibels) {
    struct row {
        int volume, position;
    };
    // Integer division towards zero: a fraction of a decibel is dropped, never rounded up.
    for (const row& r : {row{-550, 94}, row{-1, 99}, row{0, 100}, row{-10000, 0}, row{-9999, 0},
                         row{500, 100}, row{-10050, 0}, row{-20000, 0}})
        EXPECT_EQ(zov::trackpositionfor(r.volume), r.position) << r.volume;
    EXPECT_EQ(zov::soundvolumefor(94), -600);
    EXPECT_EQ(zov::soundvolumefor(0), -10000);
}

TEST_F(sounddialog, openingroundsthevolumeandcancelkeepstheroundedvalue) {
    zov::soundvolume = -550;
    open({[&](QWidget*) {
        EXPECT_EQ(form.sndvoltrackbar->value(), 94);
        EXPECT_EQ(zov::soundvolume, -600);
        EXPECT_EQ(QApplication::focusWidget(), form.voicecheckbox);
        QTest::keyClick(form.voicecheckbox, Qt::Key_Space); // unticked, but cancelled below
        QTest::keyClick(form.voicecheckbox, Qt::Key_Escape);
    }});
    EXPECT_EQ(zov::soundvolume, -600);
    EXPECT_TRUE(zov::voiceallowed);
    EXPECT_TRUE(voicemenu.isEnabled());
    EXPECT_FALSE(std::filesystem::exists(path)) << "Cancel writes nothing";
    EXPECT_TRUE(played().empty()) << "the bar moved before the dialog was active";
}

TEST_F(sounddialog, cancelputsbackthevolumethebarchanged) {
    zov::soundvolume = -2500;
    open({[&](QWidget*) {
        QTest::keyClick(form.sndvoltrackbar, Qt::Key_End);
        EXPECT_EQ(zov::soundvolume, 0) << "the volume follows the bar at once";
        form.cancelbitbtn->click();
    }});
    EXPECT_EQ(zov::soundvolume, -2500);
}

TEST_F(sounddialog, barmovedtozeroandokstoressilence) {
    zov::soundvolume = -600;
    open({[&](QWidget*) {
        QTest::keyClick(form.sndvoltrackbar, Qt::Key_Home);
        form.okbitbtn->click();
    }});
    EXPECT_EQ(zov::soundvolume, -10000);
    EXPECT_EQ(storedvolume(), -10000);
    EXPECT_EQ(storedvoice(), 1);
    EXPECT_EQ(zov::readinteger("sounds", "zovekasounds", 12345), 1);
}

TEST_F(sounddialog, movingthebarplaysatesttoneatthenewvolume) {
    zov::soundvolume = -600;
    open({[&](QWidget*) {
        QTest::keyClick(form.sndvoltrackbar, Qt::Key_PageDown);
        form.okbitbtn->click();
    }});
    EXPECT_EQ(zov::soundvolume, -1600);
    EXPECT_EQ(played(), (Strings{"play snd11 looped 64000Hz -1600mB", "stop snd11"}));
    EXPECT_EQ(host.loop.nowms, 100) << "the tone lasts 100 ms";
}

// The box switches the signals only on OK: until then the bar may move but stays silent.
TEST_F(sounddialog, signalsoffenablethebarwhenticked_butstaysilentuntilok) {
    zov::soundsallowed = false;
    open({[&](QWidget*) {
        EXPECT_FALSE(form.sndvoltrackbar->isEnabled());
        QTest::keyClick(form.zovekasoundschk, Qt::Key_Space);
        EXPECT_TRUE(form.sndvoltrackbar->isEnabled());
        QTest::keyClick(form.sndvoltrackbar, Qt::Key_PageDown);
        EXPECT_EQ(zov::soundvolume, -1000);
        form.okbitbtn->click();
    }});
    EXPECT_TRUE(played().empty());
    EXPECT_TRUE(zov::soundsallowed);
    EXPECT_EQ(zov::readinteger("sounds", "zovekasounds", 12345), 1);
    EXPECT_EQ(storedvolume(), -1000);
}

TEST_F(sounddialog, voiceboxonok) {
    struct row {
        const char* name;
        bool allowedbefore;
        bool tick;         // the box as the user leaves it
        bool withenabler;  // the voice dialog is there to allow the voice
        bool allowedafter; // voiceallowed, the Voice menu item and the stored key
        const char* message;
    };
    const row rows[] = {
        {"no engine to allow", false, true, false, false,
         "Can't allow voice, no voices are available"},
        {"allowed by the voice dialog", false, true, true, true, ""},
        {"unticked", true, false, true, false, ""},
        {"left ticked", true, true, true, true, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        zov::voiceallowed = r.allowedbefore;
        voicemenu.setEnabled(r.allowedbefore);
        int enabled = 0;
        form.enablevoice = nullptr;
        if (r.withenabler)
            form.enablevoice = [&] { ++enabled; };
        QString message;
        std::vector<modalscript::step> steps{[&](QWidget*) {
            form.voicecheckbox->setChecked(r.tick);
            QTest::keyClick(form.voicecheckbox, Qt::Key_Return); // the default button
        }};
        if (*r.message)
            steps.push_back(acceptmessage(message));
        open(std::move(steps));
        EXPECT_EQ(utf8(message), r.message);
        EXPECT_EQ(enabled, r.withenabler && r.tick && !r.allowedbefore ? 1 : 0);
        EXPECT_EQ(form.voicecheckbox->isChecked(), r.allowedafter);
        EXPECT_EQ(zov::voiceallowed, r.allowedafter);
        EXPECT_EQ(voicemenu.isEnabled(), r.allowedafter);
        EXPECT_EQ(storedvoice(), r.allowedafter ? 1 : 0);
    }
}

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
        EXPECT_EQ(utf8(zov::qtext(zov::text(8))), "Zrušit");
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

TEST_F(languagedialog, alanguagewithouttextsselectsnothing) {
    create("[environment]\nlanguage=4000\n");
    const auto unexpected = open({[&](QWidget*) {
        EXPECT_EQ(form.languagergroup->itemindex(), -1);
        form.okbitbtn->click();
    }});
    EXPECT_TRUE(unexpected.empty());
    EXPECT_EQ(zov::languagebase, 4000);
    EXPECT_EQ(zov::readinteger("environment", "language", 0), 4000);
}

// --- The about box -----------------------------------------------------------------------------

TEST(aboutbox, englishcaptionsandokcloses) {
    withapplication application;
    zov::languagebase = 2000;
    zov::TAboutbox box;
    box.FormCreate();
    EXPECT_EQ(utf8(box.windowTitle()), "About");
    EXPECT_EQ(utf8(box.ProductName->text()), "Zivori Rarer Ovuzezezozi");
    EXPECT_EQ(utf8(box.Version->text()), "version 1.7");
    EXPECT_EQ(utf8(box.OKButton->text()), "&OK");
    EXPECT_TRUE(box.Comments->text().isEmpty());
    {
        modalscript script({[&](QWidget* window) {
            EXPECT_EQ(window, &box);
            QTest::keyClick(&box, Qt::Key_Return);
        }});
        box.aboutsubmenuClick();
        EXPECT_TRUE(script.unexpected.empty());
    }
    EXPECT_FALSE(box.isVisible());
    zov::languagebase = 1000;
}

// --- Accessibility -----------------------------------------------------------------------------

// A screen reader reads each control by its caption, without the accelerator mark.
TEST(dialogaccessibility, everycontrolisnamedbyitscaption) {
    withapplication application;
    zov::languagebase = 2000;
    zov::TForm5 sound;
    sound.FormCreate();
    zov::TForm3 language;
    language.FormCreate(); // reads the language back from the (absent) settings file
    zov::languagebase = 2000;
    language.languagergroup->setitemindex(1);
    zov::TAboutbox about;
    about.FormCreate();

    const std::vector<std::pair<QWidget*, const char*>> controls = {
        {sound.voicecheckbox, "Use the voice"},
        {sound.zovekasoundschk, "Zoveka sounds"},
        {sound.sndvolstatic, "Sound volume"},
        {sound.sndvoltrackbar, "Sound volume"},
        {sound.okbitbtn, "OK"},
        {sound.cancelbitbtn, "Cancel"},
        {language.languagergroup, "Language"},
        {language.languagergroup->button(0), "Čeština"},
        {language.languagergroup->button(2), "Slovenčina"},
        {language.okbitbtn, "OK"},
        {language.cancelbitbtn, "Cancel"},
        {about.ProductName, "Zivori Rarer Ovuzezezozi"},
        {about.Version, "version 1.7"},
        {about.OKButton, "OK"},
    };
    for (const auto& [control, name] : controls)
        EXPECT_EQ(utf8(accessiblename(control)), name) << control->metaObject()->className();
    EXPECT_EQ(sound.sndvolstatic->buddy(), sound.sndvoltrackbar);
    zov::languagebase = 1000;
}

TEST_F(sounddialog, thelabelsacceleratorfocusesthebar) {
    open({[&](QWidget*) {
        QTest::keyClick(&form, Qt::Key_L, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), form.sndvoltrackbar);
        form.cancelbitbtn->click();
    }});
}

} // namespace
