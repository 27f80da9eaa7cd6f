// The sound dialog, driven as a user would: it runs modally while a script, on a timer, presses its
// keys and buttons and answers the message boxes it shows.
#include "runtime/services.h"
#include "settings/profile.h"
#include "settings/texts.h"
#include "sound/sounddialog.h"
#include "speech/speaking.h"
#include "support/fakes.h"
#include "support/modalscript.h"
#include "support/qtapp.h"
#include "support/settingsfolder.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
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

// --- The sound dialog --------------------------------------------------------------------------

class sounddialog : public zovtest::settingsfolder, private withapplication {
  public:
    // The fake host records instead of playing: `waves.log` gets a line for each sound started or
    // stopped, and `loop.nowms` is the clock that the tone's length is read from.
    zovtest::fakehost host;
    zov::TForm5 form;
    QAction voicemenu;

    // The `zov` settings are globals that outlive a test, so each test starts from voice and
    // signals allowed and a volume of 0, which is full volume on a scale in hundredths of a
    // decibel.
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

    // The click runs the dialog modally and returns only once it has closed, so the script must
    // exist beforehand and its steps must end by closing the dialog.
    void open(std::vector<modalscript::step> steps) {
        modalscript script(std::move(steps));
        form.soundssubmenuClick(&voicemenu);
        // The message is built only when the check fails, so `front()` is not called on an empty
        // list.
        EXPECT_TRUE(script.unexpected.empty()) << utf8(script.unexpected.front());
    }
    const Strings& played() const { return host.waves.log; }
    // 12345 is the fallback for a missing key and no test expects it, so a value that was not
    // stored fails the comparison.
    int storedvolume() const { return zov::readinteger("sounds", "sndvolume", 12345); }
    int storedvoice() const { return zov::readinteger("voice", "voiceallowed", 12345); }
};

// The rows fit (volume + 10000) / 100, held to 0..100. For -550 that is 9450 / 100 = 94; dividing
// before the shift would give -5 and position 95.
TEST(sounddialogvolume, barpositionsanddecibels) {
    struct row {
        int volume, position;
    };
    // Integer division towards zero: a fraction of a decibel is dropped, never rounded up.
    for (const row& r : {row{-550, 94}, row{-1, 99}, row{0, 100}, row{-10000, 0}, row{-9999, 0},
                         row{500, 100}, row{-10050, 0}, row{-20000, 0}})
        EXPECT_EQ(zov::trackpositionfor(r.volume), r.position) << r.volume;
    // The way back is position * 100 - 10000, so -550 goes to 94 and returns as -600.
    EXPECT_EQ(zov::soundvolumefor(94), -600);
    EXPECT_EQ(zov::soundvolumefor(0), -10000);
}

TEST_F(sounddialog, openingroundsthevolumeandcancelkeepstheroundedvalue) {
    zov::soundvolume = -550;
    open({[&](QWidget*) {
        EXPECT_EQ(form.sndvoltrackbar->value(), 94);
        // Already rounded before any key is pressed. This is the value Cancel goes back to, not
        // the -550 set above.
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

// -2500 is a whole number of decibels, so opening leaves it as it is and the final check sees only
// what Cancel restores.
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
    // OK stores the voice and signal settings too, though only the bar was touched.
    EXPECT_EQ(storedvoice(), 1);
    EXPECT_EQ(zov::readinteger("sounds", "zovekasounds", 12345), 1);
}

TEST_F(sounddialog, movingthebarplaysatesttoneatthenewvolume) {
    zov::soundvolume = -600;
    open({[&](QWidget*) {
        QTest::keyClick(form.sndvoltrackbar, Qt::Key_PageDown);
        form.okbitbtn->click();
    }});
    // Page Down moves the bar by ten positions: 94 to 84, which is -1600.
    EXPECT_EQ(zov::soundvolume, -1600);
    // The exact log also shows that opening at -600 made no sound and that the looped tone was
    // stopped, not left running.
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
    // Still empty after OK: allowing the signals does not play the tone that was held back.
    EXPECT_TRUE(played().empty());
    EXPECT_TRUE(zov::soundsallowed);
    EXPECT_EQ(zov::readinteger("sounds", "zovekasounds", 12345), 1);
    EXPECT_EQ(storedvolume(), -1000);
}

// All rows share one form and one menu item, so each row sets every input again before opening the
// dialog.
TEST_F(sounddialog, voiceboxonok) {
    struct row {
        const char* name;
        bool allowedbefore;
        bool tick;         // the box as the user leaves it
        bool withenabler;  // the voice dialog is there to allow the voice
        bool allowedafter; // voiceallowed, the Voice menu item and the stored key
        const char* message;
        bool sapi5 = false; // the speech service is in use: the Voice menu item stays off
    };
    const row rows[] = {
        {"no engine to allow", false, true, false, false,
         "Can't allow voice, no voices are available"},
        {"allowed by the voice dialog", false, true, true, true, ""},
        {"unticked", true, false, true, false, ""},
        {"left ticked", true, true, true, true, ""},
        {"left ticked with SAPI5", true, true, true, true, "", true},
        {"allowed with SAPI5", false, true, true, true, "", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        zov::usesapi5 = r.sapi5;
        zov::voiceallowed = r.allowedbefore;
        voicemenu.setEnabled(r.allowedbefore);
        int enabled = 0;
        form.enablevoice = nullptr;
        if (r.withenabler)
            form.enablevoice = [&] { ++enabled; };
        QString message;
        std::vector<modalscript::step> steps{[&](QWidget*) {
            // Sets the state outright instead of toggling it, so the row does not depend on how
            // the box was shown.
            form.voicecheckbox->setChecked(r.tick);
            QTest::keyClick(form.voicecheckbox, Qt::Key_Return); // the default button
        }};
        // An empty text means that no message box is expected, so no step is queued to answer one.
        if (*r.message)
            steps.push_back(acceptmessage(message));
        open(std::move(steps));
        EXPECT_EQ(utf8(message), r.message);
        // The enabler runs only when the voice goes from off to on. A box left ticked with the
        // voice already allowed gives 0.
        EXPECT_EQ(enabled, r.withenabler && r.tick && !r.allowedbefore ? 1 : 0);
        // With no engine to allow, the box ends unticked although the user ticked it.
        EXPECT_EQ(form.voicecheckbox->isChecked(), r.allowedafter);
        EXPECT_EQ(zov::voiceallowed, r.allowedafter);
        EXPECT_EQ(voicemenu.isEnabled(), r.allowedafter && !r.sapi5);
        EXPECT_EQ(storedvoice(), r.allowedafter ? 1 : 0);
    }
    // `TearDown` does not reset this one, and the last row leaves it true.
    zov::usesapi5 = false;
}

TEST_F(sounddialog, thelabelsacceleratorfocusesthebar) {
    open({[&](QWidget*) {
        // The key goes to the form while the voice box has the focus, so the focus must really
        // move.
        QTest::keyClick(&form, Qt::Key_L, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), form.sndvoltrackbar);
        form.cancelbitbtn->click();
    }});
}

} // namespace
