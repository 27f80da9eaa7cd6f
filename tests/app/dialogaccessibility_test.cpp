// A screen reader reads each control of the dialogs by its caption, without the accelerator mark.
#include "settings/aboutbox.h"
#include "settings/languagedialog.h"
#include "settings/texts.h"
#include "sound/sounddialog.h"
#include "support/qtapp.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using zovtest::accessiblename;
using zovtest::utf8;
using zovtest::withapplication;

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

} // namespace
