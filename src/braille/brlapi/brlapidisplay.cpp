/*
 * Carries the latest wish and the latest line of cells from the caller to a worker thread, which
 * does all the talking to BrlAPI. The public requests only store state under the mutex and write a
 * byte to a pipe; the worker wakes from poll, copies the state, then connects, enters or leaves
 * tty mode and writes, in that order. Requests are not queued, so a newer one replaces one not yet
 * seen. Keys come back through onkey, which, like onproblem and ontaken, is called on the worker
 * thread without the mutex held.
 */
#include "braille/brlapi/brlapidisplay.h"

#include "runtime/cp1250.h"

#include <brlapi.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zov {
namespace {

std::string lasterror() {
    char text[256];
    brlapi_strerror_r(brlapi_error_location(), text, sizeof text);
    return text;
}

// Errors the server reports later about a request (a write it refused). The library's default
// handler ends the process; here they cost the request only.
void ignoreexception(brlapi_handle_t*, int, brlapi_packetType_t, const void*, size_t) {}

// The keys the terminal acts on; the server keeps every other key for itself.
void acceptkeys(brlapi_handle_t* handle) {
    // Everything is refused first, because the accept calls below only add to the set; in the
    // other order this call would undo them.
    brlapi__ignoreKeys(handle, brlapi_rangeType_all, nullptr, 0);
    const brlapi_keyCode_t commands[] = {
        BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNUP, BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNDN,
        BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINLT, BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINRT};
    brlapi__acceptKeys(handle, brlapi_rangeType_key, commands, std::size(commands));
    const brlapi_keyCode_t dots[] = {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_PASSDOTS};
    // The argument of this command is the chord itself, so the range covers the command with
    // whatever argument it carries.
    brlapi__acceptKeys(handle, brlapi_rangeType_command, dots, std::size(dots));
    const brlapi_keyCode_t symbols[] = {BRLAPI_KEY_TYPE_SYM};
    brlapi__acceptKeys(handle, brlapi_rangeType_type, symbols, std::size(symbols));
}

} // namespace

// Splits the code into type and value, dropping bits outside both masks such as modifier flags. A
// character goes through UTF-8 to reach the terminal's single-byte set: U+010D with the Unicode
// flag leaves 0x10D, the two-byte branch builds C4 8D, and utf8toansi narrows that to one byte.
std::optional<braillekey> braillekeyof(std::uint64_t code) {
    const std::uint64_t type = code & BRLAPI_KEY_TYPE_MASK;
    const std::uint64_t value = code & BRLAPI_KEY_CODE_MASK;
    if (type == BRLAPI_KEY_TYPE_CMD) {
        const std::uint64_t block = value & BRLAPI_KEY_CMD_BLK_MASK;
        const auto argument = static_cast<unsigned>(value & BRLAPI_KEY_CMD_ARG_MASK);
        if (block == BRLAPI_KEY_CMD_PASSDOTS)
            return braillekey{braillekey::dots, argument & 0xFF};
        switch (value) {
        case BRLAPI_KEY_CMD_LNUP:
            return braillekey{braillekey::lineup, 0};
        case BRLAPI_KEY_CMD_LNDN:
            return braillekey{braillekey::linedown, 0};
        case BRLAPI_KEY_CMD_FWINLT:
            return braillekey{braillekey::panleft, 0};
        case BRLAPI_KEY_CMD_FWINRT:
            return braillekey{braillekey::panright, 0};
        default:
            return std::nullopt;
        }
    }
    if (type != BRLAPI_KEY_TYPE_SYM)
        return std::nullopt;
    switch (value) {
    case BRLAPI_KEY_SYM_BACKSPACE:
        return braillekey{braillekey::character, 0x08};
    case BRLAPI_KEY_SYM_LINEFEED:
        return braillekey{braillekey::character, '\r'};
    case BRLAPI_KEY_SYM_ESCAPE:
        return braillekey{braillekey::character, 0x1B};
    default:
        break;
    }
    // A character: Latin-1 below 0x100, any other with the Unicode flag.
    std::uint32_t character = 0;
    if (value < 0x100)
        character = static_cast<std::uint32_t>(value);
    else if (value & BRLAPI_KEY_SYM_UNICODE)
        character = static_cast<std::uint32_t>(value & (BRLAPI_KEY_SYM_UNICODE - 1));
    else
        return std::nullopt;
    if (character == 0x7F)
        return braillekey{braillekey::character, 0x08};
    std::string utf8;
    if (character < 0x80) {
        utf8 = std::string(1, static_cast<char>(character));
    } else if (character < 0x800) {
        utf8 = {static_cast<char>(0xC0 | (character >> 6)),
                static_cast<char>(0x80 | (character & 0x3F))};
    } else if (character < 0x10000) {
        utf8 = {static_cast<char>(0xE0 | (character >> 12)),
                static_cast<char>(0x80 | ((character >> 6) & 0x3F)),
                static_cast<char>(0x80 | (character & 0x3F))};
    } else {
        return std::nullopt;
    }
    const ansistring ansi = utf8toansi(utf8);
    // A question mark that was not typed as one is taken as the sign of a failed conversion, so
    // the key is dropped instead of typing a false "?".
    if (ansi.size() != 1 || (ansi[0] == '?' && character != '?'))
        return std::nullopt;
    return braillekey{braillekey::character, static_cast<unsigned char>(ansi[0])};
}

brlapidisplay::brlapidisplay(std::string host) : host_(std::move(host)) {
    if (pipe2(wakepipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    worker_ = std::thread([this] { run(); });
}

brlapidisplay::~brlapidisplay() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // The flag is set before the wake, so the worker finds it on its next pass. The join comes
    // before the pipe is closed, because the worker polls and reads it until it ends.
    wake();
    if (worker_.joinable())
        worker_.join();
    for (int fd : wakepipe_)
        if (fd >= 0)
            ::close(fd);
}

// The pipe does not block, so when it is full the write fails at once; nothing is lost, since the
// bytes already in it wake the worker just as well.
void brlapidisplay::wake() {
    const char byte = 1;
    if (wakepipe_[1] >= 0)
        (void)!::write(wakepipe_[1], &byte, 1);
}

void brlapidisplay::ask(wish wanted) {
    {
        std::lock_guard lock(mutex_);
        wish_ = wanted;
        if (wanted == wish::taken)
            retry_ = true;
    }
    wake();
}

void brlapidisplay::take() {
    ask(wish::taken);
}
void brlapidisplay::release() {
    ask(wish::released);
}
void brlapidisplay::close() {
    ask(wish::closed);
}

void brlapidisplay::show(const ansistring& cells, int cursor) {
    {
        std::lock_guard lock(mutex_);
        // The line stays stored after it is written, so a display taken again later shows it
        // without a new call.
        pending_ = std::make_pair(cells, cursor);
    }
    wake();
}

void brlapidisplay::run() {
    std::vector<char> memory(brlapi_getHandleSize());
    auto* handle = reinterpret_cast<brlapi_handle_t*>(memory.data());
    bool connected = false;
    bool intty = false;
    int fd = -1;
    std::optional<std::pair<ansistring, int>> shown;

    const auto problem = [this](const std::string& message) {
        if (onproblem)
            onproblem(message);
    };
    const auto disconnect = [&] {
        if (intty)
            brlapi__leaveTtyMode(handle);
        brlapi__closeConnection(handle);
        connected = intty = false;
        fd = -1;
    };
    const auto readkeys = [&] {
        brlapi_keyCode_t code = 0;
        int got = 0;
        // All waiting keys are read at once: the library may have buffered some that no longer
        // make the descriptor readable, and poll would sleep on them.
        while ((got = brlapi__readKey(handle, 0, &code)) > 0) {
            if (const auto key = braillekeyof(code); key && onkey)
                onkey(*key);
        }
        if (got < 0) {
            problem("the braille display was lost: " + lasterror());
            disconnect();
        }
    };

    for (;;) {
        wish wanted;
        bool retry;
        std::optional<std::pair<ansistring, int>> next;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                break;
            wanted = wish_;
            // Lowering the flag here gives one connection attempt for a take(); a failed one is
            // not repeated until the next take().
            retry = std::exchange(retry_, false);
            next = pending_;
        }
        if (!connected && wanted != wish::closed && retry) {
            brlapi_connectionSettings_t settings = BRLAPI_SETTINGS_INITIALIZER;
            settings.host = host_.empty() ? nullptr : const_cast<char*>(host_.c_str());
            fd = brlapi__openConnection(handle, &settings, nullptr);
            if (fd < 0) {
                problem("no braille display: " + lasterror());
            } else {
                connected = true;
                brlapi__setExceptionHandler(handle, ignoreexception);
            }
        }
        if (connected && wanted == wish::closed) {
            disconnect();
        } else if (connected && wanted == wish::released && intty) {
            brlapi__leaveTtyMode(handle);
            intty = false;
        } else if (connected && wanted == wish::taken && !intty) {
            unsigned int width = 0, height = 0;
            if (brlapi__enterTtyModeWithPath(handle, nullptr, 0, nullptr) < 0 ||
                brlapi__getDisplaySize(handle, &width, &height) < 0 || width == 0) {
                problem("the braille display cannot be taken: " + lasterror());
                disconnect();
            } else {
                intty = true;
                acceptkeys(handle);
                // Other text may have been on the display while it was not taken, so the stored
                // line counts as new even if it did not change.
                shown.reset();
                if (ontaken)
                    ontaken(static_cast<int>(width));
            }
        }
        if (intty && next && next != shown) {
            const ansistring& cells = next->first;
            std::vector<unsigned char> cursor(cells.size(), 0);
            // A cursor of -1 or past the last cell leaves the whole mask 0: with 40 cells, 39 is
            // marked and 40 is not.
            if (next->second >= 0 && next->second < static_cast<int>(cells.size()))
                cursor[static_cast<size_t>(next->second)] = BRLAPI_DOT7 | BRLAPI_DOT8;
            brlapi_writeArguments_t arguments = BRLAPI_WRITEARGUMENTS_INITIALIZER;
            arguments.regionBegin = 1;
            // The region must hold exactly as many characters as the text.
            arguments.regionSize = static_cast<int>(cells.size());
            arguments.text = cells.c_str();
            arguments.textSize = static_cast<int>(cells.size());
            arguments.orMask = cursor.data();
            arguments.cursor = BRLAPI_CURSOR_OFF;
            arguments.charset = const_cast<char*>("CP1250");
            if (brlapi__write(handle, &arguments) < 0) {
                problem("the braille display was lost: " + lasterror());
                disconnect();
            } else {
                shown = next;
            }
        }

        // A key may have arrived while a write waited for its answer: the library keeps it.
        if (intty)
            readkeys();
        // A negative descriptor is ignored by poll, so without a connection only the pipe wakes
        // the thread.
        pollfd waits[2] = {{wakepipe_[0], POLLIN, 0}, {connected ? fd : -1, POLLIN, 0}};
        if (poll(waits, 2, -1) < 0 && errno != EINTR)
            break;
        // Emptied before the next pass copies the state: a request stored after that copy writes a
        // new byte, so it is not missed.
        char drain[64];
        while (::read(wakepipe_[0], drain, sizeof drain) > 0) {
        }
        // A hangup or an error also goes to the read, whose failure reports the loss and
        // disconnects; left alone, it would make poll return at once again and again.
        if (connected && (waits[1].revents & (POLLIN | POLLHUP | POLLERR)))
            readkeys();
    }
    if (connected)
        disconnect();
}

} // namespace zov
