// The voice dialog and its commands with the recording engines behind the speaking routines. The
// dialog runs modally while a script, on a timer, plays the user's part in it and in the message
// boxes it shows.
#include "review/wordreview.h"
#include "runtime/host.h"
#include "runtime/services.h"
#include "settings/profile.h"
#include "settings/texts.h"
#include "speech/speaking.h"
#include "speech/voicedialog.h"
#include "support/fakes.h"
#include "support/modalscript.h"
#include "support/recordingengine.h"
#include "support/settingsfolder.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using zov::ttsmodeinfo;

// Handed to the dialog in make(). The Escape test expects this exact text as the last thing
// spoken, after the dialog has closed.
const QString maincaption = "interpret - Zivori Rarer Ovuzezezozi";

// Called by each SetUp, but the static pointer lets only the first call create the application.
// argc and argv are static as well, because QApplication keeps referring to them for as long as it
// lives.
void application() {
    static int argc = 1;
    static char name[] = "voicedialog_test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv); // outlives every widget of every test
    (void)app;
}

using zovtest::acceptmessage;
using zovtest::modalscript;

// What the test's end hook throws: the application would have ended here.
struct applicationended {};

class voicedialog : public zovtest::settingsfolder {
  public:
    zovtest::fakehost host;
    std::shared_ptr<zov::speechrecord> record = std::make_shared<zov::speechrecord>();
    std::vector<ttsmodeinfo> modes{{"anna", "Anna"}, {"jakub", "Jakub"}};
    bool servicemissing = false;
    int connections = 0; // attempts to reach the speech service
    bool classicmissing = false;
    Strings tones; // from the speech log
    std::unique_ptr<zov::TForm4> form;

    void SetUp() override {
        settingsfolder::SetUp();
        application();
        zov::languagebase = 2000;
        zov::setspeechproblem(
            [](const std::string& m) { ADD_FAILURE() << "speech problem: " << m; });
        zov::setsapi4factory({zov::makesilentstream, [this]() -> std::unique_ptr<zov::ttsenum> {
                                  if (classicmissing)
                                      return nullptr;
                                  return zov::makerecordingenum(record, modes);
                              }});
        zov::setsapi5factory([this]() -> std::unique_ptr<zov::spvoice> {
            ++connections;
            if (servicemissing)
                return nullptr;
            return std::make_unique<zov::recordingvoice>(record);
        });
        zov::seteventlog([this](std::string_view kind, const zov::ansistring& text) {
            if (kind == "tone")
                tones.push_back(text);
        });
        zov::voiceallowed = true;
        zov::usesapi5 = zov::speechready = false;
        zov::soundsallowed = true;
    }
    void TearDown() override {
        form.reset();
        zov::releasespeech();
        zov::clearspeechproblems();
        zov::setspeechproblem({});
        zov::seteventlog({});
        zov::setsapi4factory({});
        zov::setsapi5factory({});
        zov::voiceallowed = zov::usesapi5 = zov::speechready = false;
        zov::voicedialogshown = false;
        zov::languagebase = 1000;
        settingsfolder::TearDown();
    }

    // The dialog as the main block makes it, after the main window's reset of the classic engine.
    void make() {
        zov::resetsapi4();
        form = std::make_unique<zov::TForm4>();
        form->maincaption = maincaption;
        form->endapplication = [] { throw applicationended{}; };
        // FormCreate is called by hand, once the caption and the end hook are in place. The
        // delivery after it runs whatever was posted to the fake loop by then, so tests see the
        // settled state.
        form->FormCreate();
        host.loop.delivermessages();
    }
    // The click returns only when the modal dialog or message box has closed. The script must
    // therefore exist before it, and the last step has to close the window. front() is evaluated
    // only when the expectation fails, that is when the list has an entry.
    void voicecommand(std::vector<modalscript::step> steps) {
        modalscript script(std::move(steps));
        form->VoicesubmenuClick();
        EXPECT_TRUE(script.unexpected.empty()) << script.unexpected.front().toStdString();
    }
    // What the engine was asked to say, in order.
    Strings spoken() const {
        // A spoken text is a call that begins with "TextData ", nine characters long, so "TextData
        // 128" gives "128". Resets, injected tags and selections are left out.
        Strings texts;
        for (const std::string& call : record->calls)
            if (call.rfind("TextData ", 0) == 0)
                texts.push_back(call.substr(9));
        return texts;
    }
    // Matches a whole entry, not a part of it: "Select anna" would not be found by asking for
    // "Select".
    bool called(const std::string& call) const {
        return std::find(record->calls.begin(), record->calls.end(), call) != record->calls.end();
    }
    std::string chosen() const { return zov::chosenmode ? zov::chosenmode->modeid : "none"; }
};

// --- Creation and the default voice ------------------------------------------------------------

TEST_F(voicedialog, defaultvoiceisthefirstexactjakubelsethefirstvoice) {
    // Runs creation once per row. The expected row is the list's current row, where -1 means that
    // none is current, and "none" is what chosen() gives for a null mode.
    struct row {
        const char* what;
        std::vector<ttsmodeinfo> modes;
        bool allowed;
        std::string chosen;
        int row, count;
    };
    // In the first case "jakub" at index 1 is passed over and "Jakub" at index 2 wins over its
    // twin at 3. In the second, neither the capitals nor the trailing blank is forgiven, so the
    // choice falls back to index 0.
    const row rows[] = {
        {"first of several Jakubs; case counts",
         {{"anna", "Anna"}, {"lower", "jakub"}, {"j1", "Jakub"}, {"j2", "Jakub"}},
         true,
         "j1",
         2,
         4},
        {"no exact Jakub",
         {{"anna", "Anna"}, {"upper", "JAKUB"}, {"blank", "Jakub "}},
         true,
         "anna",
         0,
         3},
        {"no voices at all", {}, true, "none", -1, 0},
        {"speech not allowed: the list stays empty", {{"j", "Jakub"}}, false, "none", -1, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        modes = r.modes;
        writefile(std::string("[voice]\nvoiceallowed=") + (r.allowed ? "1" : "0") + "\n");
        // Emptied so that the later check proves creation itself filled the separators, which it
        // must do even when speech is not allowed.
        zov::wordseparators.clear();
        make();
        EXPECT_EQ(chosen(), r.chosen);
        EXPECT_EQ(form->voicelist->currentRow(), r.row);
        EXPECT_EQ(form->voicelist->count(), r.count);
        EXPECT_EQ(zov::voiceallowed, r.allowed);
        EXPECT_EQ(zov::wordseparators, "\r ,");
        EXPECT_TRUE(spoken().empty()) << "a dialog that is not shown says nothing";
        EXPECT_FALSE(form->speedtb->isEnabled()) << "no engine has been started";
        // Same order as in TearDown, so the next row starts without a dialog or engine left from
        // this one.
        form.reset();
        zov::releasespeech();
    }
}

// The speech service is reached only by a user who ticked it: unticked, creation neither connects
// nor tells of a missing service; ticked, a missing service is shown and creation goes on.
TEST_F(voicedialog, thespeechserviceisreachedonlywhenticked) {
    servicemissing = true;
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked ? "ticked" : "unticked");
        connections = 0;
        zov::usesapi5 = zov::speechready = ticked;
        std::string shown;
        {
            modalscript script(ticked ? std::vector<modalscript::step>{acceptmessage(shown)}
                                      : std::vector<modalscript::step>{});
            make();
        }
        EXPECT_EQ(connections, ticked ? 1 : 0);
        EXPECT_EQ(shown.find("Speech API 5 missing") != std::string::npos, ticked) << shown;
        EXPECT_EQ(form->voice5, nullptr);
        EXPECT_EQ(form->voicelist->count(), 2);
        EXPECT_EQ(chosen(), "jakub");
        form.reset();
        zov::releasespeech();
        zov::clearspeechproblems();
    }
}

// --- The voice settings ------------------------------------------------------------------------

TEST_F(voicedialog, storedpersonmatcheswithoutcaseandstartstheenginewiththebars) {
    // In these bytes 0x8E is Ž and 0x9E is ž, as the message in the next test shows. The stored
    // name thus differs from the listed one in case only, including a letter outside ASCII.
    modes = {{"anna", "Anna"},
             {"jakub", "Jakub"},
             {"zofia", "\x8E"
                       "ofia"}};
    writefile("[Voice]\nperson=\x9E"
              "OFIA\npitch=70\nspeed=200\nvolume=128\n");
    make();
    zov::preparespeech();
    EXPECT_EQ(chosen(), "zofia");
    EXPECT_EQ(form->voicelist->currentRow(), 2);
    EXPECT_TRUE(zov::speechready);
    EXPECT_TRUE(called("Select zofia"));
    // Pitch and speed go to the engine as stored, but the volume bar holds only the high byte of
    // the engine's value: 128 * 256 = 32768.
    for (const char* tag : {"Inject \\Pit=70\\", "Inject \\Spd=200\\", "Inject \\Vol=32768\\"})
        EXPECT_TRUE(called(tag)) << tag;
    EXPECT_EQ(form->pitchtb->value(), 70);
    EXPECT_EQ(form->speedtb->value(), 200);
    EXPECT_EQ(form->volumetb->value(), 128);
    EXPECT_TRUE(form->volumetb->isEnabled());
    // Loading moves the bars without a word, unlike a volume change in the open dialog, which is
    // spoken.
    EXPECT_TRUE(spoken().empty());
}

// A stored name that matches no voice is not replaced by the default, in contrast to a name that
// was never stored, which the next test covers.
TEST_F(voicedialog, missingpersonisshownandendstheapplication) {
    writefile("[Voice]\nperson=\x8E"
              "ofia\n");
    make();
    std::string shown;
    {
        modalscript script({acceptmessage(shown)});
        // Accepting the box lets preparespeech() go on to the end hook, whose exception comes out
        // here in place of the end of the program.
        EXPECT_THROW(zov::preparespeech(), applicationended);
    }
    EXPECT_EQ(shown, "Can't find the voice specified in the ini file: Žofia");
    EXPECT_FALSE(zov::speechready);
    for (const std::string& call : record->calls)
        EXPECT_NE(call.rfind("Select", 0), 0u) << "no engine may start: " << call;
}

TEST_F(voicedialog, firstrunwithoutpersonstoresthedefaultvoice) {
    make();
    zov::preparespeech();
    EXPECT_TRUE(called("Select jakub"));
    // What is stored is the voice's display name, while Select is given its mode id "jakub". The
    // "?" would come back if nothing had been written.
    EXPECT_EQ(zov::readstring("Voice", "person", "?"), "Jakub");
    // The engine's own values are what the bars show and what is stored.
    EXPECT_EQ(zov::readinteger("Voice", "speed", -1), 150);
    EXPECT_EQ(zov::readinteger("Voice", "pitch", -1), 50);
    EXPECT_EQ(zov::readinteger("Voice", "volume", -1), 255);
}

// --- The bars ----------------------------------------------------------------------------------

TEST_F(voicedialog, barsfollowtheengineranges) {
    // No engine is started; the ranges are fed straight to showranges().
    make();
    struct bar {
        int minimum, maximum, value, tick;
    };
    const auto of = [](const QSlider* s) {
        return bar{s->minimum(), s->maximum(), s->value(), s->tickInterval()};
    };
    const auto same = [](const bar& a, const bar& b) {
        return a.minimum == b.minimum && a.maximum == b.maximum && a.value == b.value &&
               a.tick == b.tick;
    };
    // The two notations differ in order. A range is given as present, value, minimum, maximum, and
    // a bar as minimum, maximum, value, tick, so {true, 150, 50, 400} is expected as {50, 400,
    // 150, 35}.
    const auto ranges = [](zov::enginerange speed, zov::enginerange pitch,
                           zov::enginerange volume) {
        return zov::engineranges{speed, pitch, volume};
    };
    // Applied in order on the same bars: each row starts from what the one before left.
    struct row {
        const char* what;
        zov::engineranges ranges;
        bar speed, pitch, volume;
    };
    // The tick is a tenth of the engine's span, rounded down: (400 - 50) / 10 = 35 and (29 - 1) /
    // 10 = 2. In the last row the speed maximum 40 lies below the minimum 50 left from before, so
    // 400 stays; then the minimum drops to 10, and the tick still comes from the engine's 10 to
    // 40. Volume 0x2000 shows as 0x20.
    const row rows[] = {
        {"ranges of the engine; the volume shows bits 8 to 15",
         ranges({true, 150, 50, 400}, {true, 50, 0, 100}, {true, 0x12345678, 0x100, 0xFFFF}),
         {50, 400, 150, 35},
         {0, 100, 50, 10},
         {1, 255, 0x56, 0}},
        {"an attribute the engine lacks leaves its bar as it was",
         ranges({false, 0, 0, 0}, {true, 3, 1, 29}, {false, 0, 0, 0}),
         {50, 400, 150, 35},
         {1, 29, 3, 2},
         {1, 255, 0x56, 0}},
        {"a maximum below the bar's minimum is not applied",
         ranges({true, 20, 10, 40}, {true, 3, 1, 29}, {true, 0x2000, 0, 0x30FF}),
         {10, 400, 20, 3},
         {1, 29, 3, 2},
         {0, 0x30, 0x20, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        form->showranges(r.ranges);
        EXPECT_TRUE(same(of(form->speedtb), r.speed))
            << form->speedtb->minimum() << " " << form->speedtb->maximum() << " "
            << form->speedtb->value();
        EXPECT_TRUE(same(of(form->pitchtb), r.pitch));
        EXPECT_TRUE(same(of(form->volumetb), r.volume));
        // Holds for the second row too, where the engine has neither speed nor volume: a missing
        // attribute does not disable its control.
        for (QWidget* control :
             {static_cast<QWidget*>(form->speedtb), static_cast<QWidget*>(form->pitchstatic),
              static_cast<QWidget*>(form->volumestatic)})
            EXPECT_TRUE(control->isEnabled());
    }
}

// --- The Voice command -------------------------------------------------------------------------

TEST_F(voicedialog, openingannouncesandescapespeaksthecaptionandwritesnothing) {
    writefile("[Voice]\nperson=jakub\npitch=40\nspeed=180\nvolume=200\n");
    make();
    // The engine is started and its messages delivered before the file is copied, so any
    // difference found later can come only from opening the dialog or from Escape.
    form->loadvoicesettings();
    host.loop.delivermessages();
    const std::string before = readfile();
    record->calls.clear();
    voicecommand({[&](QWidget* window) {
        EXPECT_EQ(window, form.get());
        EXPECT_TRUE(zov::voicedialogshown);
        EXPECT_EQ(QApplication::focusWidget(), form->voicelist);
        // Drops the opening announcements, which is why the spoken list after the command starts
        // with "128".
        record->calls.clear();
        form->volumetb->setValue(128);
        // The order matters to the listener: current speech is cut off, the new volume is set, and
        // only then is the value said, at that volume.
        EXPECT_EQ(record->calls, (Strings{"AudioReset", "Inject \\Vol=32768\\", "TextData 128"}));
        QTest::keyClick(form.get(), Qt::Key_Escape);
    }});
    EXPECT_EQ(spoken(), (Strings{"128", maincaption.toStdString()}));
    EXPECT_FALSE(zov::voicedialogshown);
    EXPECT_EQ(readfile(), before);
    EXPECT_EQ(form->volumetb->value(), 128) << "the value stays in force until the next load";
}

TEST_F(voicedialog, openingsaysthetitleandthevoicethenthechoiceisstored) {
    modes = {{"jakub", "Jakub"}, {"zuzana", "Zuzana"}};
    make();
    voicecommand({[&](QWidget*) {
        // The arrow key already changes the chosen mode and says the bare name. Storing waits for
        // the button, whose click also closes the dialog and so ends the command.
        QTest::keyClick(form->voicelist, Qt::Key_Down);
        EXPECT_EQ(chosen(), "zuzana");
        form->vyberhlasbitbtn->click();
    }});
    EXPECT_EQ(spoken(), (Strings{"Voice settings", "&Voices Jakub", "Zuzana", "Voice selected."}));
    EXPECT_EQ(zov::readstring("Voice", "person", "?"), "Zuzana");
    // Stored, then loaded: the engine runs with the chosen voice at the stored positions.
    const auto last = std::find(record->calls.rbegin(), record->calls.rend(), "Select zuzana");
    EXPECT_NE(last, record->calls.rend());
    EXPECT_TRUE(called("Select jakub")) << "the engine was first started with the default";
}

TEST_F(voicedialog, enteringacontrolsaysitscaptionanditsvalue) {
    make();
    zov::preparespeech();
    record->calls.clear();
    voicecommand({[&](QWidget*) {
        // Counts what opening the dialog said, so that only the texts caused by the focus changes
        // are compared.
        const std::size_t opened = spoken().size();
        QTest::keyClick(form->voicelist, Qt::Key_Tab); // to the pitch bar
        QTest::keyClick(form->pitchtb, Qt::Key_Tab);
        // The focus reason is passed explicitly so that the move looks like one made with the
        // keyboard.
        form->vyberhlasbitbtn->setFocus(Qt::TabFocusReason);
        form->voicelist->setFocus(Qt::BacktabFocusReason);
        const Strings said = spoken();
        EXPECT_EQ(Strings(said.begin() + static_cast<long>(opened), said.end()),
                  (Strings{"&Pitch 50", "&Speed 150", "&Choose voice", "&Voices Jakub"}));
        form->closebitbtn->click();
    }});
}

TEST_F(voicedialog, refusalsaretoldinamessagebox) {
    classicmissing = true;
    make();
    // Set after make(), because creation loads this flag from the settings and would overwrite it.
    zov::voiceallowed = false;
    std::string refused;
    voicecommand({acceptmessage(refused)});
    EXPECT_EQ(refused,
              "The voice is turned off. You can turn it on in the Sounds dialog, menu Settings");

    QCheckBox box;
    // The box arrives ticked, as after a user's click, and enablevoice() has to untick it when no
    // voice can be had.
    box.setChecked(true);
    std::string noengine;
    {
        modalscript script({acceptmessage(noengine)});
        form->enablevoice(&box);
    }
    EXPECT_EQ(noengine, "Can't allow voice, no voices are available");
    EXPECT_FALSE(box.isChecked());
    EXPECT_TRUE(record->calls.empty());
}

// The second round starts with a filled list, so a count of 2 rather than 4 shows that the list is
// emptied before it is refilled.
TEST_F(voicedialog, switchingspeechoffandonrefillsthelistonce) {
    writefile("[voice]\nvoiceallowed=0\n[Voice]\nperson=Anna\n");
    make();
    EXPECT_EQ(form->voicelist->count(), 0);
    QCheckBox box;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        box.setChecked(true);
        zov::voiceallowed = false; // as the sound dialog leaves it before it switches speech on
        form->enablevoice(&box);
        // The flag is taken back from the box because enablevoice() reports a refusal by unticking
        // it.
        zov::voiceallowed = box.isChecked();
        EXPECT_TRUE(box.isChecked());
        EXPECT_EQ(form->voicelist->count(), 2);
        EXPECT_EQ(chosen(), "jakub");
        // The stored Anna gives way: switching speech on chooses the default voice and stores its
        // name.
        EXPECT_EQ(zov::readstring("Voice", "person", "?"), "Jakub");
        EXPECT_TRUE(zov::speechready);
    }
}

// --- Use SAPI5 voice ---------------------------------------------------------------------------

TEST_F(voicedialog, sapi5tickplaystonesswitchesthevoiceitemandisstored) {
    make();
    QAction usesapi5submenu;
    usesapi5submenu.setCheckable(true);
    QAction Voicesubmenu;
    QObject::connect(&usesapi5submenu, &QAction::triggered,
                     [&] { form->usesapi5submenuClick(&usesapi5submenu, &Voicesubmenu); });
    struct row {
        bool ticked;
        Strings tones;
        const char* stored;
    };
    for (const row& r : {row{true, {"400 set 3 50 ms", "600 set 3 50 ms"}, "SAPI5=1"},
                         row{false, {"600 set 3 50 ms", "400 set 3 50 ms"}, "SAPI5=0"}}) {
        SCOPED_TRACE(r.stored);
        tones.clear();
        usesapi5submenu.trigger();
        EXPECT_EQ(usesapi5submenu.isChecked(), r.ticked);
        EXPECT_EQ(zov::usesapi5, r.ticked);
        EXPECT_EQ(zov::speechready, r.ticked);
        EXPECT_EQ(Voicesubmenu.isEnabled(), !r.ticked);
        // Ticking connects the service; unticking keeps the connection for the next tick.
        EXPECT_NE(form->voice5, nullptr);
        EXPECT_EQ(connections, 1);
        EXPECT_EQ(tones, r.tones);
        EXPECT_NE(readfile().find(r.stored), std::string::npos) << readfile();
        EXPECT_EQ(zov::readbool("voice", "sapi5", !r.ticked), r.ticked);
    }
}

} // namespace
