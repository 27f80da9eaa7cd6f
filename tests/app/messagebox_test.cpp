// Message boxes are said as well as shown: their text, then their focused button, with the
// terminal's speech, a long value shortened. The program's application object on the offscreen
// platform, with the recording engines behind the speaking routines.
#include "qt/errorbox.h"
#include "runtime/ansi.h"
#include "speech/speaking.h"
#include "support/modalscript.h"
#include "support/recorder.h"
#include "support/recordingengine.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

struct messageboxes : ::testing::Test {
    reviewtest::recorder record;
    std::shared_ptr<zov::speechrecord> speech = std::make_shared<zov::speechrecord>();

    messageboxes() {
        zov::setsapi4factory(
            {zov::makesilentstream, [this] {
                 return zov::makerecordingenum(speech, {{"anna", "Anna"}, {"jakub", "Jakub"}});
             }});
        zov::setsapi5factory([this] { return std::make_unique<zov::recordingvoice>(speech); });
        zov::voiceallowed = true;
        zov::usesapi5 = false;
        zov::speechready = false;
        zov::resetsapi4();
    }
    ~messageboxes() override {
        zov::releasespeech();
        zov::setsapi4factory({});
        zov::setsapi5factory({});
        zov::voiceallowed = false;
        zov::usesapi5 = false;
    }

    // Shows what `show` shows, waits until the box has been said, closes it with Enter. Returns
    // the box's text as shown.
    QString answer(const std::function<void()>& show) {
        QString shown;
        zovtest::modalscript script({[&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            ASSERT_NE(box, nullptr);
            shown = box->text();
            QTRY_VERIFY_WITH_TIMEOUT(said().size() >= 2, 2000);
            QTest::keyClick(box, Qt::Key_Return);
        }});
        show();
        return shown;
    }
    strings said() const {
        strings messages;
        for (const std::string& entry : record.timeline)
            if (entry.rfind("message:", 0) == 0)
                messages.push_back(entry);
        return messages;
    }
    // What the engines were asked to say or select.
    strings spoken() const {
        strings calls;
        for (const std::string& call : speech->calls)
            if (call.rfind("Select", 0) == 0 || call.rfind("TextData", 0) == 0 ||
                call.rfind("Speak 1", 0) == 0)
                calls.push_back(call);
        return calls;
    }
};

// Which voice says a box, as the speech settings stand when it is shown.
struct voicecase {
    const char* name;
    std::function<void()> setup;
    strings spoken;
};

TEST_F(messageboxes, theerrorboxissaidtextfirstthenitsbutton) {
    const std::vector<voicecase> cases{
        {"no voice chosen yet: the default voice",
         [] {},
         {"Select jakub", "TextData Wave 'snd99' not found", "TextData OK"}},
        {"the chosen voice, not yet started",
         [] {
             zov::chosenmode = zov::ttsmodeinfo{"anna", "Anna"};
         },
         {"Select anna", "TextData Wave 'snd99' not found", "TextData OK"}},
        {"the engine in use",
         [] {
             zov::chosenmode = zov::ttsmodeinfo{"anna", "Anna"};
             zov::startsapi4();
         },
         {"TextData Wave 'snd99' not found", "TextData OK"}},
        {"the speech service",
         [] { zov::usesapi5 = zov::speechready = true; },
         {"Speak 1 Wave 'snd99' not found", "Speak 1 OK"}},
        {"speech not allowed", [] { zov::voiceallowed = false; }, {}},
    };
    for (const auto& c : cases) {
        zov::releasespeech();
        zov::voiceallowed = true;
        zov::usesapi5 = false;
        zov::resetsapi4();
        c.setup();
        speech->calls.clear();
        record.timeline.clear();
        answer([] { zov::showerror(zov::error("Wave 'snd99' not found")); });
        EXPECT_EQ(said(), (strings{"message:Wave 'snd99' not found", "message:OK"})) << c.name;
        EXPECT_EQ(spoken(), c.spoken) << c.name;
    }
}

TEST_F(messageboxes, answeringaboxsilencesit) {
    speech->reply = zov::recordedreply::hold;
    answer([] { zov::showerror(zov::error("No sound bank")); });
    ASSERT_FALSE(speech->calls.empty());
    EXPECT_EQ(speech->calls.back(), "AudioReset");
}

TEST_F(messageboxes, alongvalueisshortenedonscreenandinspeech) {
    const QString name = QString(2048, QLatin1Char('a'));
    const QString shortname = QString(30, QLatin1Char('a')) + "..." + QString(30, QLatin1Char('a'));
    int width = 0;
    const QString shown = answer([&] {
        QMessageBox box(QMessageBox::NoIcon, "interpret", "Voice not found: " + name,
                        QMessageBox::Ok);
        QTimer::singleShot(0, &box, [&] { width = box.width(); });
        box.exec();
    });
    EXPECT_EQ(shown.toStdString(), ("Voice not found: " + shortname).toStdString());
    EXPECT_LT(width, 800);
    ASSERT_FALSE(said().empty());
    EXPECT_EQ(said().front(), "message:Voice not found: " + shortname.toStdString());
}

TEST(shortmessage, keepsshortwordsandcutslongrunsandlongtexts) {
    const QString run70 = QString(35, QLatin1Char('x')) + QString(35, QLatin1Char('y'));
    const struct {
        QString text, shortened;
    } cases[] = {
        {"Unable to write to ram.dat", "Unable to write to ram.dat"},
        {"Voice:  " + run70 + "\nend",
         "Voice:  " + QString(30, 'x') + "..." + QString(30, 'y') + "\nend"},
        {QString(64, QLatin1Char('z')), QString(64, QLatin1Char('z'))},
        {QString(300, QLatin1Char('w')).replace(QLatin1Char('w'), "ab "),
         QString(300, QLatin1Char('w')).replace(QLatin1Char('w'), "ab ").left(397) + "..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zov::shortmessage(c.text).toStdString(), c.shortened.toStdString());
}

} // namespace
