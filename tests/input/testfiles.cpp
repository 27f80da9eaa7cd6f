/*
 * Gives the input tests their files, their file names, readable text and a clean starting state. A
 * failed conversion throws, so a test stops there instead of comparing wrong data.
 */
#include "testfiles.h"

#include "input/brailletable.h"
#include "input/chords.h"
#include "input/keyfile.h"
#include "input/keystate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iconv.h>
#include <stdexcept>

namespace zovtest {

void writefile(const std::string& name, const std::string& content) {
    // Binary mode keeps the stream from turning LF into CR LF on Windows.
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file << content;
    if (!file)
        throw std::runtime_error("cannot write " + name);
}

std::string joinlines(const std::vector<std::string>& lines) {
    std::string joined;
    for (const auto& line : lines)
        joined += line + "\n";
    return joined;
}

std::string testfilename(const std::string& extension) {
    // This is null outside a running test, so call the function from a test body or SetUp, not
    // from a static initializer.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Names of parameterized tests contain '/', which would be taken for a folder.
    for (char& c : name)
        if (c == '/')
            c = '_';
    return name + extension;
}

std::string utf8fromansi(const zov::ansistring& text) {
    iconv_t converter = iconv_open("UTF-8", "CP1250");
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv has no CP1250");
    std::string in = text;
    // Four bytes for each input byte is ample, as a Windows-1250 character takes at most three in
    // UTF-8; the unused rest is cut off below.
    std::string out(text.size() * 4 + 4, '\0');
    char* inp = in.data();
    char* outp = out.data();
    std::size_t inleft = in.size();
    std::size_t outleft = out.size();
    const std::size_t result = iconv(converter, &inp, &inleft, &outp, &outleft);
    // Closed before the result is checked, so the throw leaks no converter.
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1))
        throw std::runtime_error("not Windows-1250: " + text);
    out.resize(out.size() - outleft);
    return out;
}

void cleartables() {
    zov::brlprefixes.fill({});
    zov::brlchars.fill({});
    zov::brlprefixcount = 0;
    zov::brlcharcount = 0;
    zov::brailletablewarning.clear();
    zov::echotable.fill({});
    zov::brlchord.clear();
    zov::brlprefix.clear();
    zov::savedprefix.clear();
    zov::releaseallkeys();
}

} // namespace zovtest
