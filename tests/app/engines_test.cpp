// The real sound creation step of the program, on OpenAL's null output.
#include "app/engines.h"

#include "runtime/ansi.h"
#include "runtime/services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

// A sound bank that cannot be loaded is reported at start-up, and every sound after it (each
// Start plays one first) names the bank and what is wrong with it, not a missing sound device.
TEST(soundcreation, adamagedbankisnamedateverysound) {
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"empty", [] { std::ofstream("sounds.dat", std::ios::binary); }},
        {"random",
         [] {
             std::ofstream("sounds.dat", std::ios::binary)
                 << std::string("PK\x03\x04 not a bank");
         }},
        {"unreadable", [] { std::filesystem::create_directory("sounds.dat"); }},
    };
    zov::soundsallowed = true;
    for (const auto& c : cases) {
        std::filesystem::remove_all("sounds.dat");
        c.make();
        std::string atstart;
        try {
            zov::opensounddevice();
            ADD_FAILURE() << c.name << ": the bank loaded";
        } catch (const zov::error& failure) {
            atstart = failure.what();
        }
        EXPECT_NE(atstart.find("sounds.dat"), std::string::npos) << c.name << ": " << atstart;
        for (int start = 0; start < 2; ++start) {
            try {
                zov::beep();
                ADD_FAILURE() << c.name << ": beep played";
            } catch (const zov::error& failure) {
                const std::string said = failure.what();
                EXPECT_NE(said.find("sound bank sounds.dat"), std::string::npos)
                    << c.name << ": " << said;
                EXPECT_NE(said.find(atstart), std::string::npos) << c.name << ": " << said;
                EXPECT_EQ(said.find("no sound device"), std::string::npos)
                    << c.name << ": " << said;
            }
        }
        zov::closesounddevice();
    }
    std::filesystem::remove_all("sounds.dat");
}

} // namespace
