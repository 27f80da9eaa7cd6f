#include "app/commandline.h"
#include "app/displaycheck.h"

#include "settings/version.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using request = zov::commandline::request;

zov::commandline read(const std::vector<const char*>& arguments) {
    std::vector<const char*> argv{"interpret"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return zov::readcommandline(static_cast<int>(argv.size()), argv.data());
}

TEST(commandline, ReadsWhatIsAskedFor) {
    struct row {
        std::vector<const char*> arguments;
        request asked;
        const char* program;
        bool speech, sound;
        const char* speechlog;
    };
    const row rows[] = {
        {{}, request::window, "", false, false, ""},
        {{"game.bas"}, request::window, "game.bas", false, false, ""},
        {{"--speech-log", "log.txt", "game.bas"}, request::window, "game.bas", false, false,
         "log.txt"},
        {{"game.bas", "--speech-log=log.txt"}, request::window, "game.bas", false, false,
         "log.txt"},
        {{"--help"}, request::help, "", false, false, ""},
        {{"-h", "--bogus"}, request::help, "", false, false, ""},
        {{"game.bas", "--help", "--version"}, request::help, "", false, false, ""},
        {{"-V", "--help"}, request::version, "", false, false, ""},
        {{"--console", "a.bas"}, request::console, "a.bas", false, false, ""},
        {{"--console=a.bas", "--sound"}, request::console, "a.bas", false, true, ""},
        {{"--sound", "--console", "a.bas", "--speech-log", "l", "--speech"}, request::console,
         "a.bas", true, true, "l"},
        // The value of an option is never read as an option, nor anything after "--".
        {{"--speech-log", "--help"}, request::window, "", false, false, "--help"},
        {{"--console", "--version"}, request::console, "--version", false, false, ""},
        // Without a program, the console's direct mode.
        {{"--console"}, request::console, "", false, false, ""},
        {{"--console", "--speech", "--speech-log=l"}, request::console, "", true, false, "l"},
        {{"--", "--help"}, request::window, "--help", false, false, ""},
        // The window system's own options pass.
        {{"-platform", "offscreen", "game.bas"}, request::window, "game.bas", false, false, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.arguments));
        const zov::commandline line = read(r.arguments);
        EXPECT_EQ(line.asked, r.asked) << line.refusal;
        if (line.asked != request::window && line.asked != request::console)
            continue;
        EXPECT_EQ(line.program, r.program);
        EXPECT_EQ(line.speech, r.speech);
        EXPECT_EQ(line.sound, r.sound);
        EXPECT_EQ(line.speechlog, r.speechlog);
    }
    EXPECT_EQ(read({"-platform", "offscreen"}).windowoptions,
              (std::vector<std::string>{"-platform", "offscreen"}));
}

TEST(commandline, RefusesMistakesNamingThem) {
    struct row {
        std::vector<const char*> arguments;
        const char* refusal;
    };
    const row rows[] = {
        {{"--consol", "x.bas"}, "unknown option '--consol'"},
        {{"x.bas", "-x"}, "unknown option '-x'"},
        {{"--speech=yes", "--console", "a.bas"}, "unknown option '--speech=yes'"},
        {{"--console="}, "option '--console' needs a value"},
        {{"game.bas", "--speech-log"}, "option '--speech-log' needs a value"},
        {{"--console", "a.bas", "--bogus"}, "unknown option '--bogus'"},
        {{"--console", "a.bas", "b.bas"},
         "extra argument 'b.bas' (--console runs one program, named after it)"},
        {{"b.bas", "--console", "a.bas"},
         "extra argument 'b.bas' (--console runs one program, named after it)"},
        {{"--console", "a.bas", "--console", "b.bas"}, "option '--console' given twice"},
        {{"a.bas", "b.bas"}, "extra argument 'b.bas' (one program at a time)"},
        {{"--speech", "game.bas"}, "--speech is valid only with --console FILE.bas"},
        {{"--sound"}, "--sound is valid only with --console FILE.bas"},
        {{"--bogus", "--help"}, "unknown option '--bogus'"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.arguments));
        const zov::commandline line = read(r.arguments);
        EXPECT_EQ(line.asked, request::refused);
        EXPECT_EQ(line.refusal, r.refusal);
    }
}

TEST(commandline, PrintsHelpAndVersion) {
    std::ostringstream help;
    zov::printhelp(help);
    EXPECT_TRUE(help.str().starts_with("Usage: interpret [OPTION]... [PROGRAM.bas]\n"));
    EXPECT_TRUE(std::string(zov::usageline).starts_with("Usage: interpret [OPTION]... [PROGRAM.bas]"));
    for (const char* option : {"--speech-log FILE", "--console FILE.bas", "--speech", "--sound",
                               "-h, --help", "-V, --version", "xvfb-run -a", "interpret(1)"})
        EXPECT_NE(help.str().find(option), std::string::npos) << option;
    std::ostringstream version;
    zov::printversion(version);
    EXPECT_TRUE(version.str().starts_with(std::string("interpret ") + zov::programversion + "\n"));
}

// Sets environment variables for one scope, restoring them after.
class environment {
  public:
    environment(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
    }
    ~environment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A listening socket at a path, as a display server has.
class listeningsocket {
  public:
    explicit listeningsocket(const std::string& path) : path_(path) {
        descriptor_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (bind(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(descriptor_, 4) != 0)
            ADD_FAILURE() << "cannot listen at " << path;
    }
    ~listeningsocket() {
        close(descriptor_);
        unlink(path_.c_str());
    }

  private:
    std::string path_;
    int descriptor_ = -1;
};

TEST(displaycheck, FindsTheDisplayTheWindowSystemWouldUse) {
    const std::string folder = std::filesystem::current_path().string() + "/wayland";
    std::filesystem::create_directories(folder);
    listeningsocket wayland(folder + "/wayland-test");
    struct row {
        const char* platform; // QT_QPA_PLATFORM, nullptr: unset
        const char* display;  // DISPLAY
        const char* wayland;  // WAYLAND_DISPLAY
        std::vector<std::string> options;
        const char* problem; // "" when the window can be shown
    };
    const row rows[] = {
        {nullptr, nullptr, nullptr, {}, "DISPLAY is not set"},
        {nullptr, ":9137", nullptr, {}, "the X display :9137 cannot be reached"},
        {nullptr, "", "wayland-test", {}, ""},
        {nullptr, nullptr, "wayland-none", {}, "DISPLAY is not set"},
        {"offscreen", nullptr, nullptr, {}, ""},
        {nullptr, nullptr, nullptr, {"-platform", "minimal"}, ""},
        {"xcb", nullptr, "wayland-test", {}, "DISPLAY is not set"},
        {"xcb", nullptr, nullptr, {"-display", ":9137"}, "the X display :9137 cannot be reached"},
        {"wayland", ":9137", nullptr, {}, "WAYLAND_DISPLAY is not set"},
        {"wayland;xcb", nullptr, "wayland-test", {}, ""},
        {"xcb;offscreen", nullptr, nullptr, {}, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.platform ? r.platform : "-") + " " +
                     (r.display ? r.display : "-") + " " + (r.wayland ? r.wayland : "-"));
        environment set({{"QT_QPA_PLATFORM", r.platform},
                         {"DISPLAY", r.display},
                         {"WAYLAND_DISPLAY", r.wayland},
                         {"XDG_RUNTIME_DIR", folder.c_str()}});
        EXPECT_EQ(zov::displayproblem(r.options), r.problem);
    }
}

} // namespace
