#pragma once
// A fresh folder per test for the settings file, inside the test's working folder, with
// settingsfilename pointing into it; the file name is restored afterwards.
#include "settings/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace zovtest {

class settingsfolder : public ::testing::Test {
  public:
    std::filesystem::path folder;
    std::string path;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        folder = std::filesystem::current_path() / name;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        path = (folder / "interpret.ini").string();
        zov::settingsfilename = path;
    }

    void TearDown() override { zov::settingsfilename.clear(); }

    void writefile(const std::string& bytes) const {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string readfile() const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The file's lines without the blank ones: what the settings say, whatever the layout.
    std::vector<std::string> filelines() const {
        std::vector<std::string> lines;
        std::istringstream in(readfile());
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                lines.push_back(line);
        return lines;
    }
};

} // namespace zovtest
