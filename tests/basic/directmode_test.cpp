// The direct-mode session as a window drives it: lines entered one by one, what it writes on the
// screen, and what it tells its host (the line offered for editing, AUTO's number, changes).
#include "basic/directmode.h"

#include "runtime/cp1250.h"
#include "runtime/screen.h"
#include "runtime/services.h"
#include "settings/texts.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>

namespace {

class basicdirectsession : public testing::Test {
  protected:
    zovtest::fakehost host_;
    std::string output_;
    std::deque<std::string> answers_;
    std::function<void()> onanswer_; // called as each INPUT answer is given
    zov::basic::directsession session_{{
        [this](const zov::ansistring&, zov::ansistring& answer) {
            if (answers_.empty())
                return false;
            answer = zov::utf8toansi(answers_.front());
            answers_.pop_front();
            if (onanswer_)
                onanswer_();
            return true;
        },
        {},
        {}, // the session's own lines on the screen, as in the window
    }};

    void SetUp() override {
        zov::languagebase = 2000;
        zov::blankscreen();
        zov::resetscreen();
        zov::setlinefinishedobserver([this](const zov::ansistring& line) {
            std::string shown = zov::ansitoutf8(line);
            shown.erase(shown.find_last_not_of(' ') + 1);
            output_ += shown + "\n";
        });
    }
    void TearDown() override {
        zov::setlinefinishedobserver({});
        zov::languagebase = 1000;
        zov::breakrequested = false;
    }

    // Enters the lines and gives back what they wrote.
    std::string enter(std::initializer_list<const char*> lines) {
        output_.clear();
        for (const char* line : lines)
            session_.enterline(line);
        return output_;
    }
};

TEST_F(basicdirectsession, BreakKeepsVariablesAndContGoesOn) {
    enter({"10 INPUT A", "20 PRINT A*2", "30 PRINT \"end\""});
    // Ctrl+Break pressed while the answer is typed: the run stops before the next statement.
    answers_ = {"21"};
    onanswer_ = [] { zov::breakrequested = true; };
    EXPECT_EQ(enter({"RUN"}), "RUN\n? 21\nBreak in 20\nOk\n");
    onanswer_ = {};
    EXPECT_EQ(enter({"PRINT A", "CONT"}), "PRINT A\n 21\nOk\nCONT\n 42\nend\nOk\n");
    // Stopped again, then the program edited: it cannot go on.
    answers_ = {"1"};
    onanswer_ = [] { zov::breakrequested = true; };
    enter({"RUN"});
    onanswer_ = {};
    EXPECT_EQ(enter({"30 PRINT \"END\"", "CONT", "PRINT A"}),
              "30 PRINT \"END\"\nCONT\nCan't continue\nOk\nPRINT A\n 0\nOk\n");
}

TEST_F(basicdirectsession, ProgramsInTheTerminalsDialectRunInIt) {
    EXPECT_EQ(enter({"PRINT 1/3"}), "PRINT 1/3\n .3333334\nOk\n");
    EXPECT_EQ(enter({"0 OPTION TERMINAL", "10 PRINT 1/3", "RUN"}),
              "0 OPTION TERMINAL\n10 PRINT 1/3\nRUN\n0.333333333333333\nOk\n");
    // Its errors: a line that cannot be read, and one of the direct line, which names no line.
    EXPECT_EQ(enter({"20 X 5", "RUN", "PRINT 1/0"}),
              "20 X 5\nRUN\n0.333333333333333\nSyntax error in 20\nOk\n20 X 5\nPRINT 1/0\n"
              "Division by zero\nOk\n");
}

TEST_F(basicdirectsession, TellsTheWindowWhatToOfferAndWhatChanged) {
    session_.start();
    EXPECT_FALSE(session_.changed());
    enter({"10 PRINT \"A\"", "20 PRINT 2+"});
    EXPECT_TRUE(session_.changed());
    EXPECT_EQ(enter({"RUN"}), "RUN\nA\nMissing operand in 20\nOk\n");
    EXPECT_TRUE(session_.editoffer().empty());
    EXPECT_EQ(enter({"20 X 5", "RUN"}), "20 X 5\nRUN\nA\nSyntax error in 20\nOk\n20 X 5\n");
    EXPECT_EQ(session_.editoffer(), "20 X 5");
    EXPECT_EQ(enter({"EDIT 10"}), "EDIT 10\n10 PRINT \"A\"\n");
    EXPECT_EQ(session_.editoffer(), "10 PRINT \"A\"");
    enter({"AUTO 15"});
    EXPECT_EQ(session_.autooffer(), "15 ");
    session_.enterline("PRINT \"B\"");
    EXPECT_EQ(session_.autooffer(), "25 ");
    session_.interrupt();
    EXPECT_EQ(session_.autooffer(), "");
    EXPECT_EQ(session_.program().listing(),
              (std::vector<zov::ansistring>{"10 PRINT \"A\"", "15 PRINT \"B\"", "20 X 5"}));
    EXPECT_FALSE(session_.ended());
    enter({"SYSTEM"});
    EXPECT_TRUE(session_.ended());
}

// A program line that carries out a command of the direct mode: the window hears of the program
// it put in memory, of the line it offers and of the session's end.
TEST_F(basicdirectsession, ProgramLinesTellTheWindowTheirCommands) {
    enter({"10 PRINT \"A\": DELETE 20-30", "20 PRINT \"B\"", "30 PRINT \"C\"", "40 EDIT 10"});
    EXPECT_EQ(enter({"RUN"}), "RUN\nA\nOk\n");
    EXPECT_EQ(session_.program().listing(),
              (std::vector<zov::ansistring>{"10 PRINT \"A\": DELETE 20-30", "40 EDIT 10"}));
    EXPECT_TRUE(session_.changed());
    // EDIT in a program offers its line, with no "Ok".
    EXPECT_EQ(enter({"RUN 40"}), "RUN 40\n10 PRINT \"A\": DELETE 20-30\n");
    EXPECT_EQ(session_.editoffer(), "10 PRINT \"A\": DELETE 20-30");
    enter({"40 AUTO 100", "RUN 40"});
    EXPECT_EQ(session_.autooffer(), "100 ");
    session_.interrupt();
    enter({"10 PRINT \"A\"", "40 SYSTEM"});
    output_.clear();
    session_.runprogram();
    EXPECT_EQ(output_, "A\n");
    EXPECT_TRUE(session_.ended());
}

TEST_F(basicdirectsession, OpensSavesAndRunsForTheWindowsMenus) {
    enter({"10 PRINT \"saved\""});
    EXPECT_TRUE(session_.savefile("window.bas"));
    EXPECT_FALSE(session_.changed());
    EXPECT_EQ(session_.filename(), "window.bas");
    enter({"NEW", "10 PRINT \"other\""});
    output_.clear();
    EXPECT_TRUE(session_.openfile("window.bas"));
    session_.runprogram();
    EXPECT_EQ(output_, "saved\nOk\n");
    EXPECT_EQ(session_.filename(), "window.bas");
    EXPECT_FALSE(session_.changed());
    output_.clear();
    EXPECT_FALSE(session_.openfile("missing.bas"));
    EXPECT_EQ(output_, "File not found\n");
    EXPECT_EQ(session_.filename(), "window.bas");
    std::remove("window.bas");
}

} // namespace
