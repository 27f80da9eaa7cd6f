#pragma once
// A BRLTTY of a test's own: a 40-cell display of its TTY driver on a pseudo-terminal, its BrlAPI
// server at a display number of its own without authorisation, state and log in a scratch folder.
// Stopped (SIGKILL) when the object goes.
#include <string>
#include <sys/types.h>
#include <thread>

namespace zovtest {

// A BrlAPI display number (100-999) no server on this machine uses: its socket folder is shared.
int freebrlapinumber();

class privatebrltty {
  public:
    explicit privatebrltty(int number);
    ~privatebrltty();
    privatebrltty(const privatebrltty&) = delete;
    privatebrltty& operator=(const privatebrltty&) = delete;

    // Starts the server and waits until it gives its display to a client (at most 60 s); false
    // when it did not come up.
    bool start();
    // Kills the server (SIGKILL, as a crash) and reaps it.
    void kill();
    // Stops the server (SIGSTOP; returns once it is stopped) and continues it (SIGCONT).
    void pause();
    void resume();
    std::string host() const { return ":" + std::to_string(number_); }

  private:
    int number_;
    std::string folder_;
    pid_t pid_ = -1;
    int master_ = -1;
    std::thread drain_;
};

} // namespace zovtest
