#include "runtime/regularfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Real files of every kind in a folder of the test's own; a pipe without a writer would stop a
// reader that blocks, so the table's pipe rows also prove that nothing blocks.
struct regularfile : testing::Test {
    // One folder per case: CTest runs the cases side by side.
    fs::path folder = fs::current_path() /
                      testing::UnitTest::GetInstance()->current_test_info()->name();
    int socketdescriptor = -1;

    regularfile() {
        fs::remove_all(folder);
        fs::create_directories(folder / "folder");
        std::ofstream(folder / "plain.bas", std::ios::binary) << "10 PRINT 1\n";
        std::ofstream(folder / "empty.bas", std::ios::binary);
        std::ofstream(folder / "Документы.bas", std::ios::binary) << "x";
        std::ofstream(folder / "locked.bas", std::ios::binary) << "x";
        fs::permissions(folder / "locked.bas", fs::perms::none);
        EXPECT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
        fs::create_symlink(folder / "pipe", folder / "linktopipe");
        fs::create_symlink(folder / "plain.bas", folder / "linktoplain");
        fs::create_symlink(folder / "nowhere", folder / "danglinglink");
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Relative: the build folder's absolute path may pass the 108 bytes a socket's name holds.
        const std::string socketpath = (folder.filename() / "socket").string();
        socketpath.copy(address.sun_path, sizeof address.sun_path - 1);
        socketdescriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
        EXPECT_EQ(::bind(socketdescriptor, reinterpret_cast<sockaddr*>(&address), sizeof address),
                  0);
        EXPECT_TRUE(fs::is_socket(folder / "socket"));
    }
    ~regularfile() override {
        ::close(socketdescriptor);
        fs::remove_all(folder);
    }
};

TEST_F(regularfile, eachkindoffileisreadorrefusedwithitscause) {
    const bool superuser = ::geteuid() == 0;
    const std::string rel = folder.filename().string();
    const struct {
        std::string path;
        zov::filefault fault;
        std::string bytes;
    } cases[] = {
        {rel + "/plain.bas", zov::filefault::none, "10 PRINT 1\n"},
        {(folder / "plain.bas").string(), zov::filefault::none, "10 PRINT 1\n"},
        {rel + "/empty.bas", zov::filefault::none, ""},
        {rel + "/Документы.bas", zov::filefault::none, "x"},
        {rel + "/linktoplain", zov::filefault::none, "10 PRINT 1\n"},
        {rel + "/locked.bas", superuser ? zov::filefault::none : zov::filefault::denied,
         superuser ? "x" : ""},
        {rel + "/missing.bas", zov::filefault::missing, ""},
        {rel + "/plain.bas/inside", zov::filefault::missing, ""},
        {rel + "/danglinglink", zov::filefault::missing, ""},
        {rel + "/folder", zov::filefault::folder, ""},
        {rel, zov::filefault::folder, ""},
        {rel + "/pipe", zov::filefault::notregular, ""},
        {rel + "/linktopipe", zov::filefault::notregular, ""},
        {rel + "/socket", zov::filefault::notregular, ""},
        {"/dev/null", zov::filefault::notregular, ""},
        {"/dev/zero", zov::filefault::notregular, ""},
        {"", zov::filefault::missing, ""},
    };
    for (const auto& row : cases) {
        const zov::filereading reading = zov::readregularfile(row.path, 1 << 20);
        EXPECT_EQ(reading.fault, row.fault) << row.path;
        EXPECT_EQ(reading.bytes, row.bytes) << row.path;
        EXPECT_EQ(zov::isreadableregularfile(row.path), row.fault == zov::filefault::none)
            << row.path;
    }
}

TEST_F(regularfile, alongerfilegivesitsfirstbytesuptothelimit) {
    std::ofstream(folder / "long.bas", std::ios::binary) << std::string(200000, 'a') << "b";
    const std::string file = (folder / "long.bas").string();
    EXPECT_EQ(zov::readregularfile(file, 200000).bytes, std::string(200000, 'a'));
    EXPECT_EQ(zov::readregularfile(file, 1 << 20).bytes.size(), 200001U);
}

} // namespace
