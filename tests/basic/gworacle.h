#pragma once
// Programs built statement by statement with the output our value functions expect of each,
// run by pcbasic (a GW-BASIC emulator) and compared line by line.
#include <string>
#include <vector>

namespace gworacle {

class programbuilder {
  public:
    // One numbered line and the lines it must print ("\n" after each).
    void add(const std::string& statement, const std::string& expected);
    const std::string& source() const { return source_; }
    const std::string& expected() const { return expected_; }
    // For each expected line, the statement that prints it.
    const std::vector<std::string>& origins() const { return origins_; }
    int statements() const { return (line_ - 10) / 10; }

  private:
    int line_ = 10;
    std::string source_, expected_;
    std::vector<std::string> origins_;
};

// True when pcbasic can be run here.
bool havepcbasic();
// Runs `source` as NAME.BAS in the working folder, `input` (lines) typed at INPUT, and gives back
// its output with carriage returns and the end-of-file byte removed.
std::string runpcbasic(const std::string& name, const std::string& source,
                       const std::string& input = "");
// The differing lines (at most `limit`), each with the statement that printed it; empty when
// the outputs agree. With `prefixonly`, output beyond the expected is ignored.
std::vector<std::string> differences(const programbuilder& program, const std::string& actual,
                                     bool prefixonly = false, std::size_t limit = 12);

} // namespace gworacle
