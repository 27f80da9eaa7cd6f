/*
 * Checks the BrlAPI side of the braille display: the translation of its key codes into the
 * terminal's keys, and what happens when no server answers. The translation is a plain function
 * tested with a table. The connection test sets the callbacks before taking the display, then
 * waits for the report through a future.
 */
#include "braille/brlapi/brlapidisplay.h"

#include <brlapi.h>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <string>

namespace {

using zov::braillekey;

TEST(brlapikeys, thekeysthatthedisplaygivesmeanwhattheterminaldoes) {
    struct keycase {
        brlapi_keyCode_t code;
        std::optional<braillekey> key;
    };
    // An empty key means that the code is dropped. Dots 1 and 6 are the bits 0x01 and 0x20,
    // together 0x21. Delete (0x7F) becomes backspace and line feed becomes a carriage return, the
    // codes the terminal uses for these keys.
    const keycase cases[] = {
        {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNUP, braillekey{braillekey::lineup, 0}},
        {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNDN, braillekey{braillekey::linedown, 0}},
        {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINLT, braillekey{braillekey::panleft, 0}},
        {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINRT, braillekey{braillekey::panright, 0}},
        {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_PASSDOTS | BRLAPI_DOT1 | BRLAPI_DOT6,
         braillekey{braillekey::dots, 0x21}},
        {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_PASSDOTS, braillekey{braillekey::dots, 0}},
        {BRLAPI_KEY_TYPE_SYM | 'a', braillekey{braillekey::character, 'a'}},
        {BRLAPI_KEY_TYPE_SYM | ' ', braillekey{braillekey::character, ' '}},
        {BRLAPI_KEY_TYPE_SYM | 0x7F, braillekey{braillekey::character, 0x08}},
        {BRLAPI_KEY_SYM_BACKSPACE, braillekey{braillekey::character, 0x08}},
        {BRLAPI_KEY_SYM_LINEFEED, braillekey{braillekey::character, '\r'}},
        {BRLAPI_KEY_SYM_ESCAPE, braillekey{braillekey::character, 0x1B}},
        // Windows-1250 has ň (0xF2) and š (0x9A); it has no code for ∞, which is dropped.
        {BRLAPI_KEY_SYM_UNICODE | 0x148, braillekey{braillekey::character, 0xF2}},
        {BRLAPI_KEY_SYM_UNICODE | 0x161, braillekey{braillekey::character, 0x9A}},
        {BRLAPI_KEY_SYM_UNICODE | 0x221E, std::nullopt},
        {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_TOP, std::nullopt},
        {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_ROUTE | 5, std::nullopt},
    };
    for (const keycase& c : cases)
        EXPECT_EQ(zov::braillekeyof(c.code), c.key) << std::hex << c.code;
}

TEST(brlapidisplay, noserverisreportedandthedisplaynevertaken) {
    // A display number nobody listens on.
    int number = 990;
    // Counts down from 990 until no socket file of that number exists, so a server running on this
    // machine cannot answer by chance.
    while (std::filesystem::exists("/var/lib/BrlAPI/." + std::to_string(number)))
        --number;
    // The promise and the flag are declared outside the display's scope because its callbacks
    // refer to them. A promise takes one value, so a second report would throw.
    std::promise<std::string> reported;
    bool wastaken = false;
    {
        zov::brlapidisplay display(":" + std::to_string(number));
        display.onproblem = [&](const std::string& message) { reported.set_value(message); };
        display.ontaken = [&](int) { wastaken = true; };
        display.take();
        display.show("text", 0);
        auto message = reported.get_future();
        // The time limit turns a report that never comes into a failed test instead of a hang.
        ASSERT_EQ(message.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(message.get().rfind("no braille display: ", 0), 0u);
    }
    EXPECT_FALSE(wastaken);
}

} // namespace
