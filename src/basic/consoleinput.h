#pragma once
// Standard input of a console run: keys for INKEY$ and lines for INPUT, taken from one stream of
// bytes as they come. A byte sequence that is UTF-8 gives its character; any other byte is taken
// as a Windows-1250 character, so no byte is lost. The bytes held are bounded: a line is cut at
// `maxlinelength` characters (the rest of it is read and dropped), and nothing more is read while
// enough is held, so an endless stream without line ends costs no memory.
#include "runtime/ansi.h"

#include <cstddef>
#include <functional>
#include <string>

namespace zov::basic {

class consoleinput {
  public:
    consoleinput(int descriptor, std::size_t maxlinelength);

    int descriptor() const { return descriptor_; }
    // True while more bytes may be read: the stream has not ended and little is held.
    bool wantsbytes() const;
    // Reads once from the descriptor (blocking when nothing is there: call it when poll finds the
    // descriptor readable). A read that fails or gives nothing ends the stream.
    void readsome();
    // Appends bytes as if read; for tests.
    void append(std::string_view bytes);
    // Marks the end of the stream; for tests.
    void end() { ended_ = true; }
    bool ended() const { return ended_; }

    // Whether escape sequences are keys of their own (the classic dialect's), or their bytes
    // (the terminal's own dialect); on at first.
    void setextendedkeys(bool on) { extendedkeys_ = on; }

    // True when key() would give a key now.
    bool haskey() const;
    // The next key, a Windows-1250 character, Enter as "\r" (a CR before LF is dropped), or with
    // extended keys on, for a terminal's function key or arrow (its escape sequence) GW-BASIC's
    // two-byte code, CHR$(0) and the key's scan code; "" when none is there yet. Never reads.
    ansistring key();

    // Key trapping: the first key held and not yet taken (past the part of a line already
    // read) that `wanted` takes, cut out of what is held so that no INKEY$ or INPUT sees it.
    // False when none is there. Never reads.
    bool takekey(const std::function<bool(const ansistring&)>& wanted, ansistring& key);

    enum class linestate { line, waiting, ended };
    // The next line without its end, in Windows-1250: `line` with the text, `waiting` when it has
    // not come whole yet, `ended` at the end of the stream with nothing left. Never reads.
    linestate line(ansistring& text);

  private:
    int descriptor_;
    std::size_t maxlinelength_;
    std::string bytes_; // what was read and not taken yet starts at taken_
    std::size_t taken_ = 0;
    bool ended_ = false;
    bool extendedkeys_ = true;
    // The line being read: its characters so far, decoded up to scanned_; when it has reached
    // the limit, the rest of it is dropped as it comes.
    ansistring partial_;
    std::size_t scanned_ = 0;
    bool dropping_ = false;

    std::size_t held() const { return bytes_.size() - taken_; }
    // The length of the character at `at`: 1 to 4, or 0 when more bytes must come first.
    std::size_t characterlength(std::size_t at) const;
    char characterat(std::size_t at, std::size_t length) const;
    void compact();
};

} // namespace zov::basic
