#include "basic/files.h"

#include "basic/filenames.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zov::basic {

namespace {

constexpr char endoffilemark = '\x1a'; // Ctrl+Z
constexpr std::size_t outputbufferbytes = 4096;
constexpr std::size_t readchunkbytes = 4096;
constexpr std::size_t longestitem = 255; // GW-BASIC's longest text
constexpr long long blockbytes = 128;    // what LOC counts in

[[noreturn]] void fail(int number) {
    throw gwerror(number);
}

bool isblank(int c) {
    return c == ' ' || c == '\0';
}

} // namespace

void writedescriptor(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd, bytes.data(), bytes.size());
        if (done < 0) {
            if (errno == EINTR)
                continue;
            if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)
                fail(gwerrornumber::diskfull);
            fail(gwerrornumber::pathfileaccesserror);
        }
        if (done == 0)
            fail(gwerrornumber::diskfull);
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
}

// One open file: its descriptor, its output buffer or its read-ahead.
struct openfile {
    int fd = -1;
    filemode mode = filemode::input;
    dev_t device = 0;
    ino_t inode = 0;
    // Output: bytes not yet written, and where the descriptor stands.
    std::string pending;
    long long written = 0; // file offset after what was written
    int column = 0;
    // Input: bytes read from the descriptor and not yet taken; `ended` once the descriptor has
    // nothing more or a Ctrl+Z was met.
    std::string readahead;
    std::size_t next = 0;
    bool ended = false;
    long long taken = 0; // bytes taken by the program

    bool writes() const { return mode != filemode::input; }

    void flush() {
        if (pending.empty())
            return;
        std::string bytes;
        bytes.swap(pending);
        writedescriptor(fd, bytes);
        written += static_cast<long long>(bytes.size());
    }

    // The next byte without taking it, or -1 at the end of the file.
    int peek() {
        if (next == readahead.size()) {
            if (ended)
                return -1;
            fill();
            if (next == readahead.size())
                return -1;
        }
        return static_cast<unsigned char>(readahead[next]);
    }
    int take() {
        const int c = peek();
        if (c >= 0) {
            ++next;
            ++taken;
        }
        return c;
    }
    void fill() {
        readahead.erase(0, next);
        next = 0;
        std::array<char, readchunkbytes> chunk;
        for (;;) {
            const ssize_t got = ::read(fd, chunk.data(), chunk.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                fail(gwerrornumber::deviceioerror);
            if (got == 0) {
                ended = true;
                return;
            }
            std::string_view bytes(chunk.data(), static_cast<std::size_t>(got));
            if (const auto mark = bytes.find(endoffilemark); mark != std::string_view::npos) {
                bytes = bytes.substr(0, mark);
                ended = true;
            }
            readahead.append(bytes);
            return;
        }
    }
    // Takes a line end at the cursor (CR LF, CR or LF); false when there is none.
    bool takelineend() {
        const int c = peek();
        if (c == '\r') {
            take();
            if (peek() == '\n')
                take();
            return true;
        }
        if (c == '\n') {
            take();
            return true;
        }
        return false;
    }
    bool atlineend() {
        const int c = peek();
        return c == '\r' || c == '\n';
    }
    void skipblanks() {
        while (isblank(peek()))
            take();
    }
    // After an item that ended at a blank or a closing quote: blanks up to a comma or a line
    // end are skipped and that separator is taken.
    void takeseparator() {
        skipblanks();
        if (peek() == ',')
            take();
        else
            takelineend();
    }
};

struct filetable::state {
    std::string basefolder;
    std::vector<std::unique_ptr<openfile>> files; // index 0 is #1

    openfile& get(int number) {
        if (number < 1 || number > static_cast<int>(files.size()) || !files[number - 1])
            fail(gwerrornumber::badfilenumber);
        return *files[number - 1];
    }
    openfile& reading(int number) {
        openfile& file = get(number);
        if (file.writes())
            fail(gwerrornumber::badfilemode);
        return file;
    }
    openfile& writing(int number) {
        openfile& file = get(number);
        if (!file.writes())
            fail(gwerrornumber::badfilemode);
        return file;
    }
    // The open file with this identity, if any; `writersonly` looks only at output and append.
    const openfile* findopen(const struct stat& info, bool writersonly) const {
        for (const auto& file : files)
            if (file && file->device == info.st_dev && file->inode == info.st_ino &&
                (!writersonly || file->writes()))
                return file.get();
        return nullptr;
    }
};

filetable::filetable(std::string basefolder, int maxfiles) : state_(std::make_unique<state>()) {
    state_->basefolder = std::move(basefolder);
    state_->files.resize(static_cast<std::size_t>(std::clamp(maxfiles, 1, largestmaxfiles)));
}

filetable::~filetable() {
    try {
        closeall();
    } catch (const gwerror&) {
    }
}

int filetable::maxfiles() const {
    return static_cast<int>(state_->files.size());
}

filemode filetable::modefromletter(const ansistring& letter) {
    switch (letter.empty() ? '\0' : letter[0]) {
    case 'I':
    case 'i':
        return filemode::input;
    case 'O':
    case 'o':
        return filemode::output;
    case 'A':
    case 'a':
        return filemode::append;
    default:
        fail(gwerrornumber::badfilemode);
    }
}

void filetable::open(const ansistring& name, filemode mode, int number) {
    if (number < 1 || number > maxfiles())
        fail(gwerrornumber::badfilenumber);
    if (state_->files[number - 1])
        fail(gwerrornumber::filealreadyopen);
    const std::string path = resolvefilename(state_->basefolder, name);

    const bool writes = mode != filemode::input;
    // APPEND reads the file's last byte to find a Ctrl+Z.
    const int access = mode == filemode::append   ? O_RDWR | O_CREAT
                       : mode == filemode::output ? O_WRONLY | O_CREAT
                                                  : O_RDONLY;
    const int flags = access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        const int why = errno;
        if (why == ENOENT && !writes && parentfolderexists(path))
            fail(gwerrornumber::filenotfound);
        fail(openerror(why));
    }
    auto file = std::make_unique<openfile>();
    file->fd = fd;
    file->mode = mode;
    try {
        struct stat info {};
        if (::fstat(fd, &info) != 0)
            fail(gwerrornumber::pathfileaccesserror);
        // A folder read as a file is "not found", as GW-BASIC says; anything else that is not a
        // regular file could block or never end.
        if (S_ISDIR(info.st_mode) && !writes)
            fail(gwerrornumber::filenotfound);
        if (!S_ISREG(info.st_mode))
            fail(gwerrornumber::pathfileaccesserror);
        if (writes && isreadonly(info))
            fail(gwerrornumber::pathfileaccesserror);
        // A file may be read under several numbers, but one that is written is open only once.
        if (state_->findopen(info, !writes))
            fail(gwerrornumber::filealreadyopen);
        file->device = info.st_dev;
        file->inode = info.st_ino;
        if (mode == filemode::output) {
            if (::ftruncate(fd, 0) != 0)
                fail(gwerrornumber::pathfileaccesserror);
        } else if (mode == filemode::append) {
            long long end = info.st_size;
            char last = 0;
            // What follows a Ctrl+Z would never be read: write over the mark.
            if (end > 0 && ::pread(fd, &last, 1, end - 1) == 1 && last == endoffilemark) {
                --end;
                if (::ftruncate(fd, end) != 0)
                    fail(gwerrornumber::pathfileaccesserror);
            }
            if (::lseek(fd, end, SEEK_SET) < 0)
                fail(gwerrornumber::pathfileaccesserror);
            file->written = end;
        }
    } catch (const gwerror&) {
        ::close(fd);
        throw;
    }
    state_->files[number - 1] = std::move(file);
}

void filetable::close(int number) {
    if (number < 1 || number > maxfiles() || !state_->files[number - 1])
        return;
    std::unique_ptr<openfile> file = std::move(state_->files[number - 1]);
    int failure = 0;
    try {
        file->flush();
    } catch (const gwerror& e) {
        failure = e.number();
    }
    if (::close(file->fd) != 0 && failure == 0 && file->writes())
        failure = errno == ENOSPC || errno == EDQUOT ? gwerrornumber::diskfull
                                                     : gwerrornumber::pathfileaccesserror;
    if (failure != 0)
        fail(failure);
}

void filetable::closeall() {
    int failure = 0;
    for (int number = 1; number <= maxfiles(); ++number) {
        try {
            close(number);
        } catch (const gwerror& e) {
            if (failure == 0)
                failure = e.number();
        }
    }
    if (failure != 0)
        fail(failure);
}

bool filetable::isopen(int number) const {
    return number >= 1 && number <= maxfiles() && state_->files[number - 1] != nullptr;
}

void filetable::write(int number, const ansistring& text) {
    openfile& file = state_->writing(number);
    file.pending += text;
    const auto lineend = text.find_last_of("\r\n");
    if (lineend == ansistring::npos)
        file.column += static_cast<int>(text.size());
    else
        file.column = static_cast<int>(text.size() - lineend - 1);
    if (file.pending.size() >= outputbufferbytes)
        file.flush();
}

int filetable::column(int number) const {
    return state_->writing(number).column;
}

ansistring filetable::inputfield(int number, fieldwant want) {
    openfile& file = state_->reading(number);
    file.skipblanks();
    if (file.peek() < 0)
        fail(gwerrornumber::inputpastend);
    ansistring item;
    if (want == fieldwant::text && file.peek() == '"') {
        file.take();
        // Inside quotes everything counts, line ends too, up to the closing quote.
        for (int c; (c = file.take()) >= 0 && c != '"';) {
            if (c != '\0')
                item += static_cast<char>(c);
            if (item.size() == longestitem)
                break;
        }
        file.takeseparator();
        return item;
    }
    std::size_t kept = 0; // the item without its trailing blanks
    for (;;) {
        const int c = file.peek();
        if (c < 0)
            break;
        if (c == ',') {
            file.take();
            break;
        }
        if (file.takelineend())
            break;
        if (want == fieldwant::number && c == ' ') {
            file.takeseparator();
            break;
        }
        file.take();
        if (c == '\0')
            continue;
        item += static_cast<char>(c);
        if (c != ' ')
            kept = item.size();
        if (item.size() == longestitem)
            break;
    }
    item.resize(kept);
    return item;
}

ansistring filetable::lineinput(int number) {
    openfile& file = state_->reading(number);
    if (file.peek() < 0)
        fail(gwerrornumber::inputpastend);
    ansistring line;
    // A longer line goes on as the next one, and a line end right after 255 bytes then ends an
    // empty line, as in GW-BASIC.
    while (file.peek() >= 0 && !file.atlineend()) {
        line += static_cast<char>(file.take());
        if (line.size() == longestitem)
            return line;
    }
    file.takelineend();
    return line;
}

ansistring filetable::inputchars(int number, int count) {
    openfile& file = state_->reading(number);
    if (count < 1 || count > static_cast<int>(longestitem))
        fail(gwerrornumber::illegalfunctioncall);
    ansistring bytes;
    while (static_cast<int>(bytes.size()) < count) {
        const int c = file.take();
        if (c < 0)
            fail(gwerrornumber::inputpastend);
        bytes += static_cast<char>(c);
    }
    return bytes;
}

bool filetable::endoffile(int number) const {
    return state_->reading(number).peek() < 0;
}

long long filetable::length(int number) const {
    openfile& file = state_->get(number);
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        fail(gwerrornumber::deviceioerror);
    if (file.writes())
        return std::max<long long>(info.st_size, file.written) +
               static_cast<long long>(file.pending.size());
    return info.st_size;
}

long long filetable::location(int number) const {
    const openfile& file = state_->get(number);
    if (file.writes())
        return (file.written + static_cast<long long>(file.pending.size())) / blockbytes;
    return std::max(1LL, (file.taken + blockbytes - 1) / blockbytes);
}

void filetable::kill(const ansistring& name) {
    if (haswildcard(name)) {
        const std::vector<std::string> paths = matchingfiles(state_->basefolder, name);
        if (paths.empty())
            fail(gwerrornumber::filenotfound);
        // Nothing is deleted when one of them may not be.
        for (const std::string& path : paths) {
            struct stat info {};
            if (::stat(path.c_str(), &info) != 0)
                fail(openerror(errno));
            if (state_->findopen(info, false))
                fail(gwerrornumber::filealreadyopen);
            if (isreadonly(info))
                fail(gwerrornumber::pathfileaccesserror);
        }
        for (const std::string& path : paths)
            if (::unlink(path.c_str()) != 0)
                fail(openerror(errno));
        return;
    }
    const std::string path = resolvefilename(state_->basefolder, name);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        fail(errno == ENOENT && parentfolderexists(path) ? gwerrornumber::filenotfound
                                                         : openerror(errno));
    if (S_ISDIR(info.st_mode))
        fail(gwerrornumber::filenotfound);
    if (!S_ISREG(info.st_mode) || isreadonly(info))
        fail(gwerrornumber::pathfileaccesserror);
    if (state_->findopen(info, false))
        fail(gwerrornumber::filealreadyopen);
    if (::unlink(path.c_str()) != 0)
        fail(openerror(errno));
}

void filetable::rename(const ansistring& oldname, const ansistring& newname) {
    const std::string from = resolvefilename(state_->basefolder, oldname);
    const std::string to = resolvefilename(state_->basefolder, newname);
    struct stat info {};
    if (::stat(from.c_str(), &info) != 0)
        fail(errno == ENOENT && parentfolderexists(from) ? gwerrornumber::filenotfound
                                                         : openerror(errno));
    if (S_ISDIR(info.st_mode))
        fail(gwerrornumber::filenotfound);
    if (!S_ISREG(info.st_mode))
        fail(gwerrornumber::pathfileaccesserror);
    struct stat existing {};
    if (::lstat(to.c_str(), &existing) == 0)
        fail(gwerrornumber::filealreadyexists);
    if (!parentfolderexists(to))
        fail(gwerrornumber::pathnotfound);
    if (state_->findopen(info, false))
        fail(gwerrornumber::filealreadyopen);
    if (::rename(from.c_str(), to.c_str()) != 0)
        fail(openerror(errno));
}

} // namespace zov::basic
