#include "braille/brlapi/brlapidisplay.h"

#include "braille/brlapi/brlapikeys.h"

#include <algorithm>
#include <brlapi.h>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zov {

using steadyclock = std::chrono::steady_clock;

namespace {

enum class wish { closed, released, taken };

std::string lasterror() {
    char text[256];
    brlapi_strerror_r(brlapi_error_location(), text, sizeof text);
    return text;
}

// Errors the server reports later about a request (a write it refused). The library's default
// handler ends the process; here they cost the request only.
void ignoreexception(brlapi_handle_t*, int, brlapi_packetType_t, const void*, size_t) {}

constexpr const char* noanswer = "the server does not answer";

} // namespace

struct brlapidisplay::shared {
    std::string host;
    brlapitiming timing;
    int wakepipe[2] = {-1, -1};
    std::thread worker;
    std::thread watcher;

    // Held while a callback runs. `owner` is null once the display is gone; `lastproblem` is the
    // problem reported last, not repeated until the display is taken.
    std::mutex reporting;
    brailledisplay* owner = nullptr;
    std::string lastproblem;

    // Everything below.
    std::mutex mutex;
    std::condition_variable changed;
    wish wanted = wish::closed;
    // A take() since the last try to connect: try again at once.
    bool retry = false;
    std::optional<std::pair<ansistring, int>> pending;
    bool stopping = false;
    // The worker is talking to the server since this time (nothing: it waits for work), and
    // whether it is connecting.
    std::optional<steadyclock::time_point> busysince;
    bool connecting = false;
    // The open connection's socket (-1: none), and whether the watcher shut it.
    int socket = -1;
    bool cut = false;
    // Threads not yet at their end.
    int running = 0;

    ~shared() {
        for (int fd : wakepipe)
            if (fd >= 0)
                ::close(fd);
    }

    void wake() {
        const char byte = 1;
        if (wakepipe[1] >= 0)
            (void)!::write(wakepipe[1], &byte, 1);
    }

    // Shuts the open connection's socket for reading: a call waiting for an answer ends with an
    // error. With `mutex` held.
    void cutconnection() {
        if (socket >= 0 && !cut) {
            cut = true;
            ::shutdown(socket, SHUT_RD);
        }
    }

    void problem(const std::string& message) {
        std::lock_guard lock(reporting);
        if (message == lastproblem)
            return;
        lastproblem = message;
        if (owner && owner->onproblem)
            owner->onproblem(message);
    }
    void taken(int cells) {
        std::lock_guard lock(reporting);
        lastproblem.clear();
        if (owner && owner->ontaken)
            owner->ontaken(cells);
    }
    void key(const braillekey& key) {
        std::lock_guard lock(reporting);
        if (owner && owner->onkey)
            owner->onkey(key);
    }
    void ended() {
        std::lock_guard lock(mutex);
        --running;
        changed.notify_all();
    }
};

namespace {

using shared = brlapidisplay::shared;

// The connection's thread.
void work(const std::shared_ptr<shared>& s) {
    // A server that is gone makes a write fail with EPIPE here, not end the process.
    sigset_t pipesignal;
    sigemptyset(&pipesignal);
    sigaddset(&pipesignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipesignal, nullptr);

    std::vector<char> memory(brlapi_getHandleSize());
    auto* handle = reinterpret_cast<brlapi_handle_t*>(memory.data());
    bool connected = false;
    bool intty = false;
    int fd = -1;
    std::optional<std::pair<ansistring, int>> shown;
    steadyclock::duration pause = s->timing.firstpause;
    std::optional<steadyclock::time_point> nextattempt;

    // Why the last call failed: the library's error, or the watcher's cut.
    const auto cause = [&] {
        std::lock_guard lock(s->mutex);
        return s->cut ? std::string(noanswer) : lasterror();
    };
    const auto disconnect = [&] {
        if (intty)
            brlapi__leaveTtyMode(handle);
        {
            std::lock_guard lock(s->mutex);
            s->socket = -1;
        }
        brlapi__closeConnection(handle);
        connected = intty = false;
        fd = -1;
    };
    const auto tryagainlater = [&] {
        nextattempt = steadyclock::now() + pause;
        pause = std::min<steadyclock::duration>(pause * 2, s->timing.longestpause);
    };
    const auto lost = [&](const std::string& what) {
        s->problem(what + cause());
        disconnect();
        tryagainlater();
    };
    const auto readkeys = [&] {
        brlapi_keyCode_t code = 0;
        int got = 0;
        while ((got = brlapi__readKey(handle, 0, &code)) > 0) {
            if (const auto key = braillekeyof(code))
                s->key(*key);
        }
        if (got < 0)
            lost("the braille display was lost: ");
    };

    for (;;) {
        wish wanted;
        bool retry;
        std::optional<std::pair<ansistring, int>> next;
        {
            std::lock_guard lock(s->mutex);
            if (s->stopping)
                break;
            wanted = s->wanted;
            retry = std::exchange(s->retry, false);
            next = s->pending;
            s->busysince = steadyclock::now();
            s->changed.notify_all();
        }
        const bool due = retry || (nextattempt && steadyclock::now() >= *nextattempt);
        if (!connected && wanted != wish::closed && due) {
            nextattempt.reset();
            brlapi_connectionSettings_t settings = BRLAPI_SETTINGS_INITIALIZER;
            settings.host = s->host.empty() ? nullptr : const_cast<char*>(s->host.c_str());
            {
                std::lock_guard lock(s->mutex);
                s->connecting = true;
            }
            fd = brlapi__openConnection(handle, &settings, nullptr);
            {
                std::lock_guard lock(s->mutex);
                s->connecting = false;
                s->cut = false;
                s->socket = fd;
            }
            if (fd < 0) {
                s->problem("no braille display: " + lasterror());
                tryagainlater();
            } else {
                connected = true;
                pause = s->timing.firstpause;
                brlapi__setExceptionHandler(handle, ignoreexception);
            }
        }
        if (connected && wanted == wish::closed) {
            disconnect();
        } else if (connected && wanted == wish::released && intty) {
            intty = false;
            if (brlapi__leaveTtyMode(handle) < 0)
                lost("the braille display was lost: ");
        } else if (connected && wanted == wish::taken && !intty) {
            unsigned int width = 0, height = 0;
            if (brlapi__enterTtyModeWithPath(handle, nullptr, 0, nullptr) < 0 ||
                brlapi__getDisplaySize(handle, &width, &height) < 0 || width == 0) {
                lost("the braille display cannot be taken: ");
            } else {
                intty = true;
                acceptkeys(handle);
                shown.reset();
                s->taken(static_cast<int>(width));
            }
        }
        if (intty && next && next != shown) {
            const ansistring& cells = next->first;
            std::vector<unsigned char> cursor(cells.size(), 0);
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
            if (brlapi__write(handle, &arguments) < 0)
                lost("the braille display was lost: ");
            else
                shown = next;
        }
        // A key may have arrived while a write waited for its answer: the library keeps it.
        if (intty)
            readkeys();

        {
            std::lock_guard lock(s->mutex);
            s->busysince.reset();
        }
        int timeout = -1;
        if (!connected && wanted != wish::closed && nextattempt) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*nextattempt - steadyclock::now());
            timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        pollfd waits[2] = {{s->wakepipe[0], POLLIN, 0}, {connected ? fd : -1, POLLIN, 0}};
        if (poll(waits, 2, timeout) < 0 && errno != EINTR)
            break;
        char drain[64];
        while (::read(s->wakepipe[0], drain, sizeof drain) > 0) {
        }
        if (connected && (waits[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            {
                std::lock_guard lock(s->mutex);
                s->busysince = steadyclock::now();
                s->changed.notify_all();
            }
            if (intty)
                readkeys();
            else if (waits[1].revents & (POLLHUP | POLLERR))
                lost("the braille display was lost: ");
            std::lock_guard lock(s->mutex);
            s->busysince.reset();
        }
    }
    if (connected)
        disconnect();
    s->ended();
}

// The watcher's thread: a call the server leaves unanswered for longer than `timing.answer` is
// reported while connecting, and cut off on an open connection.
void watch(const std::shared_ptr<shared>& s) {
    std::unique_lock lock(s->mutex);
    std::optional<steadyclock::time_point> handled;
    while (!s->stopping) {
        if (!s->busysince || s->busysince == handled) {
            s->changed.wait(lock);
            continue;
        }
        const steadyclock::time_point since = *s->busysince;
        if (steadyclock::now() < since + s->timing.answer) {
            s->changed.wait_until(lock, since + s->timing.answer);
            continue;
        }
        handled = since;
        if (s->socket >= 0) {
            s->cutconnection();
        } else if (s->connecting) {
            lock.unlock();
            s->problem(std::string("no braille display: ") + noanswer);
            lock.lock();
        }
    }
    lock.unlock();
    s->ended();
}

} // namespace

brlapidisplay::brlapidisplay(std::string host, brlapitiming timing)
    : shared_(std::make_shared<shared>()) {
    shared_->host = std::move(host);
    shared_->timing = timing;
    shared_->owner = this;
    if (pipe2(shared_->wakepipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    shared_->running = 2;
    shared_->worker = std::thread([s = shared_] { work(s); });
    shared_->watcher = std::thread([s = shared_] { watch(s); });
}

brlapidisplay::~brlapidisplay() {
    shared& s = *shared_;
    {
        std::lock_guard lock(s.reporting);
        s.owner = nullptr;
    }
    std::unique_lock lock(s.mutex);
    s.stopping = true;
    s.changed.notify_all();
    s.wake();
    const auto done = [&] { return s.running == 0; };
    // The display is given back and the connection closed; a server that does not answer that
    // in half the time has its connection cut.
    if (!s.changed.wait_for(lock, s.timing.ending / 2, done)) {
        s.cutconnection();
        s.changed.wait_for(lock, s.timing.ending / 2, done);
    }
    const bool ended = done();
    lock.unlock();
    for (std::thread* thread : {&s.worker, &s.watcher}) {
        if (!thread->joinable())
            continue;
        if (ended)
            thread->join();
        else
            thread->detach();
    }
}

void brlapidisplay::take() {
    std::lock_guard lock(shared_->mutex);
    shared_->wanted = wish::taken;
    shared_->retry = true;
    shared_->wake();
}

void brlapidisplay::release() {
    std::lock_guard lock(shared_->mutex);
    shared_->wanted = wish::released;
    shared_->wake();
}

void brlapidisplay::close() {
    std::lock_guard lock(shared_->mutex);
    shared_->wanted = wish::closed;
    shared_->wake();
}

void brlapidisplay::show(const ansistring& cells, int cursor) {
    std::lock_guard lock(shared_->mutex);
    shared_->pending = std::make_pair(cells, cursor);
    shared_->wake();
}

} // namespace zov
