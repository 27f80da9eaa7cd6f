#include "speech/speechd/speechdvoice.h"

#include "runtime/cp1250.h"
#include "runtime/host.h"

#include <libspeechd.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace zov {
namespace {

// What the voice shares with libspeechd's event thread, its own watch thread and the calls
// posted to the main thread. The voice object itself may be gone when they run.
//
// Each text said is one stream, followed by exactly one end: its END or CANCEL event, a purge, or
// the loss of the connection, whichever comes first; the events of a message whose stream has
// ended are passed over. So a wait counting ends is never ended by another text's cancel.
struct voicelink {
    std::mutex m;
    spvoice* voice = nullptr; // nullptr once the voice is released
    bool lost = false;        // the daemon closed the connection
    std::set<int> streams;    // messages said whose stream has not ended
    int lastsaid = 0;         // the newest message said; the daemon numbers them upwards
    // Events that came before spd_say returned the message's number (libspeechd reads them on
    // its own thread), by number.
    std::map<int, std::vector<SPDNotificationType>> early;
};

enum class streamevent { start, end, lost };

void post(const std::shared_ptr<voicelink>& link, streamevent what, int ends = 1) {
    loop().post([link, what, ends] {
        spvoice* voice = nullptr;
        {
            std::lock_guard lock(link->m);
            voice = link->voice;
        }
        if (!voice)
            return;
        if (what == streamevent::start) {
            if (voice->onstartstream)
                voice->onstartstream();
            return;
        }
        if (what == streamevent::lost && voice->onfailure)
            voice->onfailure("The connection to speech-dispatcher was lost; speech with the "
                             "system speech service stopped.");
        for (int i = 0; i < ends; ++i)
            if (voice->onendstream)
                voice->onendstream();
    });
}

// Called with the link's lock held: one event of a message said.
void handlelocked(const std::shared_ptr<voicelink>& link, int message, SPDNotificationType type) {
    if (link->streams.count(message) == 0)
        return;
    if (type == SPD_EVENT_BEGIN) {
        post(link, streamevent::start);
        return;
    }
    link->streams.erase(message);
    post(link, streamevent::end);
}

// Called with the link's lock held: ends every stream still open, as one report.
void endallocked(const std::shared_ptr<voicelink>& link, streamevent what) {
    const int open = static_cast<int>(link->streams.size());
    link->streams.clear();
    link->early.clear();
    if (open > 0 || what == streamevent::lost)
        post(link, what, open);
}

// libspeechd's callbacks carry the client id only, so they are routed through it.
std::mutex linksmutex;
std::map<std::size_t, std::weak_ptr<voicelink>> links;

void onspdevent(std::size_t message, std::size_t clientid, SPDNotificationType type) {
    std::shared_ptr<voicelink> link;
    {
        std::lock_guard lock(linksmutex);
        const auto found = links.find(clientid);
        if (found != links.end())
            link = found->second.lock();
    }
    if (!link)
        return;
    const int id = static_cast<int>(message);
    std::lock_guard lock(link->m);
    if (id > link->lastsaid)
        link->early[id].push_back(type);
    else
        handlelocked(link, id, type);
}

// One open connection with its watch thread, which notices the daemon going away: libspeechd
// itself never reports that, and a wait for the end of speech would never end.
class connection {
  public:
    connection(const std::string& address, bool autospawn, std::shared_ptr<voicelink> link)
        : link_(std::move(link)) {
        char* failure = nullptr;
        SPDConnectionAddress* where = nullptr;
        std::string socketpath;
        SPDConnectionAddress given{};
        if (address.empty()) {
            where = spd_get_default_address(&failure);
            if (!where)
                throw error(message(failure));
        } else {
            const std::string prefix = "unix_socket:";
            if (address.rfind(prefix, 0) != 0)
                throw error("Speech API 5 missing: unsupported speech-dispatcher address " +
                            address);
            socketpath = address.substr(prefix.size());
            given.method = SPD_METHOD_UNIX_SOCKET;
            given.unix_socket_name = socketpath.data();
        }
        spd_ = spd_open2("interpret", "main", nullptr, SPD_MODE_THREADED, where ? where : &given,
                         autospawn ? 1 : 0, &failure);
        if (where)
            SPDConnectionAddress__free(where);
        if (!spd_)
            throw error(message(failure));
        {
            // A new daemon numbers its messages from the start again.
            std::lock_guard lock(link_->m);
            link_->lastsaid = 0;
            link_->early.clear();
        }
        spd_->callback_begin = onspdevent;
        spd_->callback_end = onspdevent;
        spd_->callback_cancel = onspdevent;
        clientid_ = static_cast<std::size_t>(spd_get_client_id(spd_));
        {
            std::lock_guard lock(linksmutex);
            links[clientid_] = link_;
        }
        if (spd_set_notification_on(spd_, SPD_BEGIN) != 0 ||
            spd_set_notification_on(spd_, SPD_END) != 0 ||
            spd_set_notification_on(spd_, SPD_CANCEL) != 0 ||
            spd_set_data_mode(spd_, SPD_DATA_TEXT) != 0) {
            close();
            throw error("Speech API 5 missing: speech-dispatcher refused the connection's "
                        "settings.");
        }
        if (pipe(wakepipe_) != 0) {
            close();
            throw error("Speech API 5 missing: cannot watch the speech-dispatcher connection.");
        }
        watcher_ = std::thread([this, fd = spd_->socket] { watch(fd); });
    }

    ~connection() { close(); }

    // Raises zov::error when the daemon does not accept the command.
    void say(const std::string& utf8, bool ssml) {
        const SPDDataMode mode = ssml ? SPD_DATA_SSML : SPD_DATA_TEXT;
        if (mode != datamode_) {
            if (spd_set_data_mode(spd_, mode) != 0)
                throw error("The speech service refused the text.");
            datamode_ = mode;
        }
        // MESSAGE queues behind what is being said, ours and other programs' alike; TEXT would
        // cancel the TEXT message being spoken and drop the queued ones, of every client.
        const int message = spd_say(spd_, SPD_MESSAGE, utf8.c_str());
        if (message < 0)
            throw error("The speech service refused the text.");
        std::lock_guard lock(link_->m);
        link_->lastsaid = std::max(link_->lastsaid, message);
        link_->streams.insert(message);
        const auto found = link_->early.find(message);
        if (found != link_->early.end()) {
            for (const SPDNotificationType type : found->second)
                handlelocked(link_, message, type);
        }
        // Events of messages before this one that were never said by us are not for us.
        link_->early.erase(link_->early.begin(), link_->early.upper_bound(message));
    }

    // Cancels this client's messages only; other programs keep speaking. Every stream of ours
    // ends now; the daemon's cancel events that follow are passed over.
    void cancel() {
        if (spd_cancel(spd_) != 0)
            throw error("The speech service could not stop speaking.");
        std::lock_guard lock(link_->m);
        endallocked(link_, streamevent::end);
    }

  private:
    static std::string message(char* failure) {
        std::string text = "Speech API 5 missing: cannot connect to speech-dispatcher";
        if (failure) {
            text += std::string(": ") + failure;
            std::free(failure);
        }
        return text + ".";
    }

    void watch(int fd) {
        pollfd fds[2] = {{fd, POLLRDHUP, 0}, {wakepipe_[0], POLLIN, 0}};
        for (;;) {
            if (poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents != 0)
                return;
            if ((fds[0].revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0) {
                std::lock_guard lock(link_->m);
                link_->lost = true;
                endallocked(link_, streamevent::lost);
                return;
            }
        }
    }

    void close() {
        if (watcher_.joinable()) {
            const char wake = 1;
            if (write(wakepipe_[1], &wake, 1) != 1) {
                // The pipe cannot be full: one byte is ever written.
            }
            watcher_.join();
        }
        for (int& fd : wakepipe_) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
        if (spd_) {
            {
                std::lock_guard lock(linksmutex);
                links.erase(clientid_);
            }
            spd_close(spd_);
            spd_ = nullptr;
        }
    }

    std::shared_ptr<voicelink> link_;
    SPDConnection* spd_ = nullptr;
    std::size_t clientid_ = 0;
    SPDDataMode datamode_ = SPD_DATA_TEXT;
    int wakepipe_[2] = {-1, -1};
    std::thread watcher_;
};

class speechdvoice final : public spvoice {
  public:
    speechdvoice(std::string address, bool autospawn, int retrypausems)
        : address_(std::move(address)), autospawn_(autospawn), retrypause_(retrypausems) {
        link_->voice = this;
        connection_ = std::make_unique<connection>(address_, autospawn_, link_);
    }

    ~speechdvoice() override {
        {
            std::lock_guard lock(link_->m);
            link_->voice = nullptr;
        }
        connection_.reset();
    }

    void Speak(const ansistring& text, unsigned flags) override {
        bool lost = false;
        {
            std::lock_guard lock(link_->m);
            lost = link_->lost;
        }
        if (lost || !connection_) {
            // The daemon went away: try to reach a new one.
            connection_.reset();
            {
                std::lock_guard lock(link_->m);
                link_->lost = false;
            }
            reconnect();
        }
        if ((flags & svsfpurgebeforespeak) != 0)
            connection_->cancel();
        if (!text.empty())
            connection_->say(ansitoutf8(text), (flags & svsfisxml) != 0);
    }

  private:
    // Every attempt may have libspeechd start a daemon and wait for it, a good part of a second
    // on the main thread; made at every Speak, and a purge comes with every key press, that lag
    // would follow each key for as long as no daemon can be reached. So a failed attempt is
    // repeated only after a pause, and Speak fails at once in between.
    void reconnect() {
        const auto now = std::chrono::steady_clock::now();
        if (!lastfailure_.empty() && now < nextattempt_)
            throw error(lastfailure_);
        try {
            connection_ = std::make_unique<connection>(address_, autospawn_, link_);
            lastfailure_.clear();
        } catch (const error& failure) {
            lastfailure_ = failure.what();
            nextattempt_ = std::chrono::steady_clock::now() + retrypause_;
            throw;
        }
    }

    std::string address_;
    bool autospawn_;
    std::chrono::milliseconds retrypause_;
    std::string lastfailure_;
    std::chrono::steady_clock::time_point nextattempt_;
    std::shared_ptr<voicelink> link_ = std::make_shared<voicelink>();
    std::unique_ptr<connection> connection_;
};

} // namespace

std::unique_ptr<spvoice> makespeechdvoice(const std::string& address, bool autospawn,
                                          int retrypausems) {
    return std::make_unique<speechdvoice>(address, autospawn, retrypausems);
}

} // namespace zov
