#include "runtime/atomicfile.h"

#include "runtime/ansi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string readall(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeplain(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

mode_t modeof(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode;
}

// A fresh folder of the test's own under the working folder (CTest runs the cases side by side).
struct atomicfile : testing::Test {
    fs::path folder;
    mode_t savedumask = ::umask(022);

    atomicfile() {
        folder =
            fs::current_path() / (std::string("atomic.") +
                                  testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "other");
    }
    ~atomicfile() override {
        ::umask(savedumask);
        fs::remove_all(folder);
    }
    // Nothing but the named entries is left in the folder (no temporary file).
    void expectonly(std::initializer_list<const char*> names) const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder))
            found.insert(entry.path().filename().string());
        EXPECT_EQ(found, std::set<std::string>(names.begin(), names.end()));
    }
};

// What was there stays what it was: its permission bits, and a link stays a link to the file it
// names, which is the one written.
TEST_F(atomicfile, keepsthemodeandwritesthroughlinks) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> prepare; // makes folder/"file"
        const char* written;                          // the file that must hold the new bytes
        mode_t mode;                                  // its permission bits afterwards
    } cases[] = {
        {"new file: 0666 less the umask", [](const fs::path&) {}, "file", 0644},
        {"owner only",
         [](const fs::path& f) {
             writeplain(f / "file", "old");
             fs::permissions(f / "file", fs::perms(0600));
         },
         "file", 0600},
        {"group writable",
         [](const fs::path& f) {
             writeplain(f / "file", "old");
             fs::permissions(f / "file", fs::perms(0664));
         },
         "file", 0664},
        {"executable",
         [](const fs::path& f) {
             writeplain(f / "file", "old");
             fs::permissions(f / "file", fs::perms(0750));
         },
         "file", 0750},
        {"relative link to another folder",
         [](const fs::path& f) {
             writeplain(f / "other" / "target", "old");
             fs::permissions(f / "other" / "target", fs::perms(0640));
             fs::create_symlink("other/target", f / "file");
         },
         "other/target", 0640},
        {"absolute link to a link",
         [](const fs::path& f) {
             writeplain(f / "other" / "target", "old");
             fs::create_symlink("target", f / "other" / "middle");
             fs::create_symlink(f / "other" / "middle", f / "file");
         },
         "other/target", 0644},
        {"link to a file not yet there",
         [](const fs::path& f) { fs::create_symlink("other/target", f / "file"); }, "other/target",
         0644},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder);
        fs::create_directories(folder / "other");
        c.prepare(folder);
        const bool link = fs::is_symlink(folder / "file");
        zov::writefileatomically((folder / "file").string(), "new bytes");
        EXPECT_EQ(readall(folder / c.written), "new bytes") << c.name;
        EXPECT_EQ(modeof(folder / c.written) & 07777, c.mode) << c.name;
        EXPECT_EQ(fs::is_symlink(folder / "file"), link) << c.name;
        EXPECT_EQ(readall(folder / "file"), "new bytes") << c.name;
        expectonly({"file", "other"});
    }
}

// A file that may not be written is refused with the usual message and left as it was.
TEST_F(atomicfile, refusesreadonlyfilesandwhatisnotafile) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> prepare;
    } cases[] = {
        {"read-only file",
         [](const fs::path& f) {
             writeplain(f / "file", "old");
             fs::permissions(f / "file", fs::perms(0444));
         }},
        {"link to a read-only file",
         [](const fs::path& f) {
             writeplain(f / "other" / "target", "old");
             fs::permissions(f / "other" / "target", fs::perms(0400));
             fs::create_symlink("other/target", f / "file");
         }},
        {"folder", [](const fs::path& f) { fs::create_directory(f / "file"); }},
        {"link that loops", [](const fs::path& f) { fs::create_symlink("file", f / "file"); }},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder);
        fs::create_directories(folder / "other");
        c.prepare(folder);
        const std::string path = (folder / "file").string();
        try {
            zov::writefileatomically(path, "new bytes");
            ADD_FAILURE() << c.name << ": written";
        } catch (const zov::error& failure) {
            EXPECT_EQ(std::string(failure.what()).rfind("Unable to write to " + path, 0), 0u)
                << c.name << ": " << failure.what();
        }
        if (fs::symlink_status(folder / "file").type() == fs::file_type::regular) {
            EXPECT_EQ(readall(folder / "file"), "old") << c.name;
        }
        expectonly({"file", "other"});
    }
}

// The old tail is kept by the head write; a shorter or missing file gets just the new bytes.
TEST_F(atomicfile, headwritekeepswhatliesbeyond) {
    const struct {
        const char* name;
        const char* old; // nullptr: no file
        const char* expected;
    } cases[] = {{"longer", "0123456789", "abcd456789"},
                 {"as long", "0123", "abcd"},
                 {"shorter", "01", "abcd"},
                 {"missing", nullptr, "abcd"}};
    for (const auto& c : cases) {
        fs::remove(folder / "file");
        if (c.old)
            writeplain(folder / "file", c.old);
        zov::writefileheadatomically((folder / "file").string(), "abcd");
        EXPECT_EQ(readall(folder / "file"), c.expected) << c.name;
    }
}

// A user who is not the superuser: a file that the system would not let that user write is
// refused, although the folder lets the user replace it by renaming. Needs the superuser to
// become another user.
TEST_F(atomicfile, anotherusercannotreplaceafileitmaynotwrite) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser to switch to another user";
    char name[] = "/tmp/zovatomic-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    const fs::path shared = name;
    fs::permissions(shared, fs::perms(0777));
    const uid_t nobody = 65534;
    writeplain(shared / "roots", "old"); // root's, 0644: nobody may not write it
    writeplain(shared / "nobodys", "old");
    ASSERT_EQ(::chown((shared / "nobodys").c_str(), nobody, nobody), 0);

    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(2);
        int result = 0;
        try {
            zov::writefileatomically((shared / "roots").string(), "new");
            result |= 4;
        } catch (const zov::error&) {
        }
        try {
            zov::writefileatomically((shared / "nobodys").string(), "new");
        } catch (const zov::error&) {
            result |= 8;
        }
        ::_exit(result);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status) & 4, 0) << "another user replaced a file it may not write";
    EXPECT_EQ(WEXITSTATUS(status) & 8, 0) << "another user could not write its own file";
    EXPECT_NE(WEXITSTATUS(status), 2) << "could not become another user";
    EXPECT_EQ(readall(shared / "roots"), "old");
    EXPECT_EQ(readall(shared / "nobodys"), "new");
    struct stat status2 {};
    ASSERT_EQ(::stat((shared / "nobodys").c_str(), &status2), 0);
    EXPECT_EQ(status2.st_uid, nobody);
    fs::remove_all(shared);
}

} // namespace
