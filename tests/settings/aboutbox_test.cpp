// The about box: its captions, and OK closes it.
#include "settings/aboutbox.h"
#include "settings/texts.h"
#include "support/modalscript.h"
#include "support/qtapp.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using zovtest::accessiblename;
using zovtest::modalscript;
using zovtest::utf8;
using zovtest::withapplication;

// --- The about box -----------------------------------------------------------------------------

TEST(aboutbox, englishcaptionsandokcloses) {
    withapplication application;
    // The captions are taken from the language in force when FormCreate runs, so English has to be
    // chosen before it.
    zov::languagebase = 2000;
    zov::TAboutbox box;
    box.FormCreate();
    EXPECT_EQ(utf8(box.windowTitle()), "About");
    EXPECT_EQ(utf8(box.ProductName->text()), "Zivori Rarer Ovuzezezozi");
    EXPECT_EQ(utf8(box.Version->text()), "version 1.7");
    EXPECT_EQ(utf8(box.OKButton->text()), "&OK");
    EXPECT_TRUE(box.Comments->text().isEmpty());
    {
        // The script must exist before the box opens, because the click below returns only after
        // the modal box has closed; Return is pressed from inside that run.
        modalscript script({[&](QWidget* window) {
            EXPECT_EQ(window, &box);
            QTest::keyClick(&box, Qt::Key_Return);
        }});
        box.aboutsubmenuClick();
        EXPECT_TRUE(script.unexpected.empty());
    }
    EXPECT_FALSE(box.isVisible());
    // The language is global to the process, so later tests need the default back.
    zov::languagebase = 1000;
}

} // namespace
