#include "gworacle.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace gworacle {

namespace {
std::vector<std::string> linesof(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
} // namespace

void programbuilder::add(const std::string& statement, const std::string& expected) {
    source_ += std::to_string(line_) + " " + statement + "\r\n";
    line_ += 10;
    expected_ += expected;
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (expected[i] == '\n')
            origins_.push_back(statement);
}

bool havepcbasic() {
    return std::system("command -v pcbasic >/dev/null 2>&1") == 0;
}

std::string runpcbasic(const std::string& name, const std::string& source,
                       const std::string& input) {
    const std::string program = name + ".BAS", output = name + ".TXT", answers = name + ".IN";
    std::ofstream(program, std::ios::binary) << source << "\r\n";
    std::string crlf;
    for (const char c : input)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::ofstream(answers, std::ios::binary) << crlf;
    std::remove(output.c_str());
    // Typed answers reach INPUT only through standard input; otherwise -o is the reliable way.
    const std::string command =
        input.empty()
            ? "pcbasic " + program + " -n -q -o=" + output + " </dev/null >/dev/null 2>&1"
            : "pcbasic " + program + " -n -q <" + answers + " >" + output + " 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return "(pcbasic failed)";
    std::ifstream in(output, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    std::string clean;
    for (const char c : text)
        if (c != '\r' && c != '\xff')
            clean += c;
    return clean;
}

std::vector<std::string> differences(const programbuilder& program, const std::string& actual,
                                     bool prefixonly, std::size_t limit) {
    const std::vector<std::string> want = linesof(program.expected());
    const std::vector<std::string> got = linesof(actual);
    std::vector<std::string> found;
    for (std::size_t i = 0; i < want.size() && found.size() < limit; ++i) {
        const std::string theirs = i < got.size() ? got[i] : "(no line)";
        if (want[i] != theirs)
            found.push_back("line " + std::to_string(i + 1) + " of " + program.origins()[i] +
                            "\n   ours: [" + want[i] + "]\n pcbasic: [" + theirs + "]");
    }
    if (!prefixonly && got.size() > want.size() && found.size() < limit)
        found.push_back("pcbasic printed more, from: [" + got[want.size()] + "]");
    return found;
}

} // namespace gworacle
