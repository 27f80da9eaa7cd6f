#include "app/commandline.h"

#include "settings/aboutbox.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct row {
    std::vector<const char*> arguments; // after the program's name
    int answered;                       // -1: not answered; 0: help; 1: version
};

TEST(commandline, AnswersHelpAndVersionOnlyWhenAskedFor) {
    const row rows[] = {
        {{}, -1},
        {{"game.bas"}, -1},
        {{"--speech-log", "log.txt"}, -1},
        {{"-platform", "offscreen"}, -1},
        {{"--help"}, 0},
        {{"-h"}, 0},
        {{"game.bas", "--help", "--version"}, 0},
        {{"--version"}, 1},
        {{"-V", "--help"}, 1},
        // A value of an option and whatever follows "--" are not options.
        {{"--speech-log", "--help"}, -1},
        {{"--console", "--version"}, -1},
        {{"--", "--help"}, -1},
    };
    for (const row& r : rows) {
        std::vector<const char*> argv{"interpret"};
        argv.insert(argv.end(), r.arguments.begin(), r.arguments.end());
        std::ostringstream out;
        const auto status =
            zov::answerhelporversion(static_cast<int>(argv.size()), argv.data(), out);
        SCOPED_TRACE(testing::PrintToString(r.arguments));
        if (r.answered < 0) {
            EXPECT_FALSE(status);
            EXPECT_EQ(out.str(), "");
            continue;
        }
        ASSERT_TRUE(status);
        EXPECT_EQ(*status, 0);
        if (r.answered == 0) {
            EXPECT_TRUE(out.str().starts_with("Usage: interpret [OPTION]... [PROGRAM.bas]\n"));
            for (const char* option : {"--speech-log FILE", "--console FILE.bas", "--speech",
                                       "--sound", "-h, --help", "-V, --version", "interpret(1)"})
                EXPECT_NE(out.str().find(option), std::string::npos) << option;
        } else {
            EXPECT_TRUE(
                out.str().starts_with(std::string("interpret ") + zov::programversion + "\n"));
        }
    }
}

TEST(commandline, ReadsTheRequestOfAConsoleRun) {
    struct consolerow {
        std::vector<const char*> arguments;
        bool console;
        const char* program;
        bool speech, sound;
        const char* speechlog;
        const char* refusal; // "" when accepted
    };
    const consolerow rows[] = {
        {{}, false, "", false, false, "", ""},
        {{"game.bas", "--speech-log", "log.txt"}, false, "", false, false, "log.txt", ""},
        {{"--console", "a.bas"}, true, "a.bas", false, false, "", ""},
        {{"--sound", "--console", "a.bas", "--speech-log", "l", "--speech"},
         true,
         "a.bas",
         true,
         true,
         "l",
         ""},
        // The value of an option is never read as an option, nor anything after "--".
        {{"--console", "--speech"}, true, "--speech", false, false, "", ""},
        {{"--console", "a.bas", "--", "--speech"}, true, "a.bas", false, false, "", ""},
        {{"--speech", "game.bas"},
         false,
         "",
         true,
         false,
         "",
         "--speech is valid only with --console FILE.bas"},
        {{"--sound"}, false, "", false, true, "", "--sound is valid only with --console FILE.bas"},
        {{"--speech", "--console"},
         false,
         "",
         true,
         false,
         "",
         "--console needs the name of a BASIC program"},
    };
    for (const consolerow& r : rows) {
        std::vector<const char*> argv{"interpret"};
        argv.insert(argv.end(), r.arguments.begin(), r.arguments.end());
        SCOPED_TRACE(testing::PrintToString(r.arguments));
        const zov::consolerequest request =
            zov::readconsolerequest(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(request.refusal, r.refusal);
        if (!request.refusal.empty())
            continue;
        EXPECT_EQ(request.console, r.console);
        EXPECT_EQ(request.program, r.program);
        EXPECT_EQ(request.speech, r.speech);
        EXPECT_EQ(request.sound, r.sound);
        EXPECT_EQ(request.speechlog, r.speechlog);
    }
}

} // namespace
