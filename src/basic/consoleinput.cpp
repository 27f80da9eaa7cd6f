#include "basic/consoleinput.h"

#include "basic/gwkeys.h"

#include "runtime/cp1250.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zov::basic {

consoleinput::consoleinput(int descriptor, std::size_t maxlinelength)
    : descriptor_(descriptor), maxlinelength_(maxlinelength) {}

bool consoleinput::wantsbytes() const {
    // Room for a whole line of four-byte characters and its end.
    return !ended_ && held() < 4 * maxlinelength_ + 8;
}

void consoleinput::readsome() {
    if (ended_)
        return;
    char buffer[16384];
    ssize_t got;
    do
        got = ::read(descriptor_, buffer, sizeof buffer);
    while (got < 0 && errno == EINTR);
    if (got <= 0)
        ended_ = true;
    else
        append(std::string_view(buffer, static_cast<std::size_t>(got)));
}

void consoleinput::append(std::string_view bytes) {
    compact();
    if (dropping_) {
        const std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos)
            return;
        bytes.remove_prefix(end); // the line end stays, to end the cut line
    }
    bytes_.append(bytes);
}

void consoleinput::compact() {
    // Taken bytes are removed only when they are most of the buffer, so that taking a key costs
    // the same however much is held.
    if (taken_ > 0 && taken_ >= bytes_.size() / 2) {
        bytes_.erase(0, taken_);
        scanned_ = scanned_ > taken_ ? scanned_ - taken_ : 0;
        taken_ = 0;
    }
}

std::size_t consoleinput::characterlength(std::size_t at) const {
    const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(bytes_[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 1; // not a lead byte: a Windows-1250 one
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= bytes_.size())
            return ended_ ? 1 : 0; // a sequence cut by the end is bytes of their own
        const unsigned char next = byte(at + i);
        const bool fits = i == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
        if (!fits)
            return 1;
    }
    return length;
}

char consoleinput::characterat(std::size_t at, std::size_t length) const {
    const auto byte = static_cast<unsigned char>(bytes_[at]);
    if (length == 1)
        return static_cast<char>(byte);
    char32_t codepoint = byte & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        codepoint = (codepoint << 6) | (static_cast<unsigned char>(bytes_[at + i]) & 0x3F);
    const int ansi = ansifromunicode(codepoint);
    return static_cast<char>(ansi < 0 ? '?' : ansi);
}

bool consoleinput::haskey() const {
    std::size_t at = taken_;
    while (at < bytes_.size() && bytes_[at] == '\r')
        ++at;
    return at < bytes_.size() && characterlength(at) > 0;
}

ansistring consoleinput::key() {
    while (taken_ < bytes_.size() && bytes_[taken_] == '\r')
        ++taken_;
    if (taken_ >= bytes_.size())
        return {};
    // A terminal's function key or arrow is one key, GW-BASIC's two-byte code; its escape
    // sequence comes in one write, so one cut short is its bytes as they are.
    ansistring extended;
    if (const int sequence = extendedkeys_
                                 ? escapesequence(std::string_view(bytes_).substr(taken_), extended)
                                 : 0;
        sequence > 0) {
        taken_ += static_cast<std::size_t>(sequence);
        return extended;
    }
    const std::size_t length = characterlength(taken_);
    if (length == 0)
        return {};
    const char character = characterat(taken_, length);
    taken_ += length;
    return ansistring(1, character == '\n' ? '\r' : character);
}

bool consoleinput::takekey(const std::function<bool(const ansistring&)>& wanted,
                           ansistring& key) {
    // Past what a line being read has already taken in.
    std::size_t at = std::max(scanned_, taken_);
    while (at < bytes_.size()) {
        ansistring text;
        std::size_t length = 0;
        if (const int sequence = escapesequence(std::string_view(bytes_).substr(at), text);
            sequence > 0) {
            length = static_cast<std::size_t>(sequence);
        } else {
            length = characterlength(at);
            if (length == 0)
                return false;
            text = ansistring(1, characterat(at, length));
        }
        if (bytes_[at] != '\r' && bytes_[at] != '\n' && wanted(text)) {
            bytes_.erase(at, length);
            key = std::move(text);
            return true;
        }
        at += length;
    }
    return false;
}

consoleinput::linestate consoleinput::line(ansistring& text) {
    std::size_t at = std::max(scanned_, taken_);
    while (at < bytes_.size() && bytes_[at] != '\n') {
        if (partial_.size() >= maxlinelength_) {
            // The rest of a line too long is dropped as it comes.
            dropping_ = true;
            taken_ = scanned_ = bytes_.size();
            compact();
            return linestate::waiting;
        }
        const std::size_t length = characterlength(at);
        if (length == 0)
            break;
        partial_ += characterat(at, length);
        at += length;
    }
    scanned_ = at;
    if (at < bytes_.size() && bytes_[at] == '\n')
        taken_ = at + 1;
    else if (ended_ && (at > taken_ || dropping_ || !partial_.empty()))
        taken_ = at; // the last line, without its end
    else
        return ended_ ? linestate::ended : linestate::waiting;
    if (!partial_.empty() && partial_.back() == '\r')
        partial_.pop_back();
    text = std::move(partial_);
    partial_.clear();
    dropping_ = false;
    scanned_ = taken_;
    compact();
    return linestate::line;
}

} // namespace zov::basic
