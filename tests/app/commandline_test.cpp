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
            for (const char* option : {"--speech-log FILE", "--console FILE.bas", "-h, --help",
                                       "-V, --version", "interpret(1)"})
                EXPECT_NE(out.str().find(option), std::string::npos) << option;
        } else {
            EXPECT_TRUE(
                out.str().starts_with(std::string("interpret ") + zov::programversion + "\n"));
        }
    }
}

} // namespace
