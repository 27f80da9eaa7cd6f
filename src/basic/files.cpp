#include "basic/files.h"

#include "basic/filenames.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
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

void writedescriptor(int fd, std::string_view bytes, long long offset) {
    while (!bytes.empty()) {
        const ssize_t done = offset < 0 ? ::write(fd, bytes.data(), bytes.size())
                                        : ::pwrite(fd, bytes.data(), bytes.size(), offset);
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
        if (offset >= 0)
            offset += done;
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
    // Random: the record buffer, its length, the records passed (the next one's index) and
    // whether PUT is refused (ACCESS READ). PRINT #, WRITE #, INPUT # and their kin read and
    // write the buffer at `recordat`, which GET sets back to its start (PUT and FIELD leave it
    // where it is, as does the column of PRINT #'s zones).
    std::string record;
    int recordlength = 0;
    long long recordsdone = 0;
    bool readonly = false;
    std::size_t recordat = 0;
    // LOCK's ranges of records, first and last; 0 and 0 is the whole file.
    std::vector<std::pair<long long, long long>> locks;
    // Input: bytes read from the descriptor and not yet taken; `ended` once the descriptor has
    // nothing more or a Ctrl+Z was met.
    std::string readahead;
    std::size_t next = 0;
    bool ended = false;
    long long taken = 0; // bytes taken by the program

    bool writes() const { return mode == filemode::output || mode == filemode::append; }
    bool random() const { return mode == filemode::random; }

    void flush() {
        if (pending.empty())
            return;
        std::string bytes;
        bytes.swap(pending);
        writedescriptor(fd, bytes);
        written += static_cast<long long>(bytes.size());
    }

    // The next byte without taking it, or -1 at the end of the file. In a random file's record
    // buffer there is no end of file: reading reaches the buffer's last byte with 50 FIELD
    // overflow, as a byte written there does.
    int peek() {
        if (random()) {
            if (recordat >= record.size())
                fail(gwerrornumber::fieldoverflow);
            return static_cast<unsigned char>(record[recordat]);
        }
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
        if (random()) {
            if (++recordat >= record.size())
                fail(gwerrornumber::fieldoverflow);
            return c;
        }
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
    // A file INPUT # reads: one open for input, or a random file's record buffer.
    openfile& reading(int number) {
        openfile& file = get(number);
        if (file.mode != filemode::input && !file.random())
            fail(gwerrornumber::badfilemode);
        return file;
    }
    openfile& random(int number) {
        openfile& file = get(number);
        if (!file.random())
            fail(gwerrornumber::badfilemode);
        return file;
    }
    // GET and PUT on a number that is not open say Bad file mode, as GW-BASIC does.
    openfile& record(int number) {
        if (number < 0 || number > 255)
            fail(gwerrornumber::illegalfunctioncall);
        if (number < 1 || number > static_cast<int>(files.size()) || !files[number - 1])
            fail(gwerrornumber::badfilemode);
        return random(number);
    }
    openfile& writing(int number) {
        openfile& file = get(number);
        if (!file.writes())
            fail(gwerrornumber::badfilemode);
        return file;
    }
    // The open file with this identity, if any; `writersonly` looks only at output, append and
    // random files.
    const openfile* findopen(const struct stat& info, bool writersonly) const {
        for (const auto& file : files)
            if (file && file->device == info.st_dev && file->inode == info.st_ino &&
                (!writersonly || file->mode != filemode::input))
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
    case 'R':
    case 'r':
        return filemode::random;
    default:
        fail(gwerrornumber::badfilemode);
    }
}

void filetable::open(const ansistring& name, filemode mode, int number, int recordlength,
                     bool readonly) {
    if (recordlength < 1 || recordlength > longestrecordlength)
        fail(gwerrornumber::illegalfunctioncall);
    if (number < 1 || number > maxfiles())
        fail(gwerrornumber::badfilenumber);
    if (state_->files[number - 1])
        fail(gwerrornumber::filealreadyopen);
    const std::string path = resolvefilename(state_->basefolder, name);

    readonly = readonly && mode == filemode::random;
    const bool writes = mode != filemode::input && !readonly;
    // APPEND reads the file's last byte to find a Ctrl+Z.
    const int access = mode == filemode::append   ? O_RDWR | O_CREAT
                       : mode == filemode::output ? O_WRONLY | O_CREAT
                       : mode == filemode::random ? (readonly ? O_RDONLY : O_RDWR | O_CREAT)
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
        if (state_->findopen(info, !writes && mode != filemode::random))
            fail(gwerrornumber::filealreadyopen);
        file->device = info.st_dev;
        file->inode = info.st_ino;
        if (mode == filemode::random) {
            file->recordlength = recordlength;
            file->record.assign(static_cast<std::size_t>(recordlength), '\0');
            file->readonly = readonly;
        } else if (mode == filemode::output) {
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
    openfile& file = state_->get(number);
    if (file.random()) {
        // Into the record buffer, byte by byte: the bytes up to its end are written, and the
        // one that fills it raises 50 FIELD overflow.
        for (const char c : text) {
            if (file.recordat >= file.record.size())
                fail(gwerrornumber::fieldoverflow);
            file.record[file.recordat++] = c;
            file.column = c == '\r' || c == '\n' ? 0 : file.column + 1;
            if (file.recordat >= file.record.size())
                fail(gwerrornumber::fieldoverflow);
        }
        return;
    }
    state_->writing(number);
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
    const openfile& file = state_->get(number);
    return file.random() ? file.column : state_->writing(number).column;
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
    openfile& file = state_->get(number);
    if (file.random()) {
        // Past the end once the last GET began beyond the file's last byte.
        return file.recordsdone * file.recordlength > length(number);
    }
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

bool filetable::israndom(int number) const {
    return isopen(number) && state_->files[number - 1]->random();
}

std::string& filetable::recordbuffer(int number) {
    return state_->random(number).record;
}

namespace {

constexpr long long lastrecord = 1LL << 25;

// Moves to `record` (1 the first) when one is given (>= 0 given, -1 not).
void seekrecord(openfile& file, long long record) {
    if (record == -1)
        return;
    if (record < 1 || record > lastrecord)
        fail(gwerrornumber::badrecordnumber);
    file.recordsdone = record - 1;
}

} // namespace

void filetable::getrecord(int number, long long record) {
    openfile& file = state_->record(number);
    seekrecord(file, record);
    const long long at = file.recordsdone * file.recordlength;
    std::string bytes(static_cast<std::size_t>(file.recordlength), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t done = ::pread(file.fd, bytes.data() + got, bytes.size() - got,
                                     at + static_cast<long long>(got));
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            fail(gwerrornumber::deviceioerror);
        if (done == 0)
            break;
        got += static_cast<std::size_t>(done);
    }
    file.record = std::move(bytes);
    file.recordat = 0;
    ++file.recordsdone;
}

void filetable::putrecord(int number, long long record) {
    openfile& file = state_->record(number);
    seekrecord(file, record);
    if (file.readonly)
        fail(gwerrornumber::pathfileaccesserror);
    // Writing past the end leaves the records between as NUL bytes.
    const long long at = file.recordsdone * file.recordlength;
    writedescriptor(file.fd, file.record, at);
    ++file.recordsdone;
}

const std::string& filetable::folder() const {
    return state_->basefolder;
}

namespace {

// The path of a folder a statement names; 64 for an empty name.
std::string folderpath(const std::string& base, const ansistring& name) {
    if (name.empty())
        fail(gwerrornumber::badfilename);
    return resolvefilename(base, name);
}

} // namespace

void filetable::changefolder(const ansistring& name) {
    const std::string path = folderpath(state_->basefolder, name);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        fail(gwerrornumber::pathnotfound);
    // The folder's own path, so that ".." stays what it was when the folder below it goes.
    std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), std::free);
    if (!real)
        fail(gwerrornumber::pathnotfound);
    state_->basefolder = std::string(real.get()) + "/";
}

namespace {

// A lock's range: the whole file (0, 0) for a sequential file or when no record is named.
std::pair<long long, long long> lockrange(const openfile& file, long long first, long long last) {
    if (!file.random() || (first == 0 && last == 0))
        return {0, 0};
    for (const long long record : {first, last})
        if (record < 1 || record > lastrecord - 2)
            fail(gwerrornumber::badrecordnumber);
    return {first, last};
}

bool overlap(std::pair<long long, long long> a, std::pair<long long, long long> b) {
    const auto whole = [](std::pair<long long, long long> r) { return r.first == 0; };
    if (whole(a) || whole(b))
        return true;
    const auto [alow, ahigh] = std::minmax(a.first, a.second);
    const auto [blow, bhigh] = std::minmax(b.first, b.second);
    return alow <= bhigh && blow <= ahigh;
}

} // namespace

void filetable::lock(int number, long long first, long long last) {
    openfile& file = state_->get(number);
    const auto range = lockrange(file, first, last);
    for (const auto& held : file.locks)
        if (overlap(held, range))
            fail(gwerrornumber::permissiondenied);
    file.locks.push_back(range);
}

void filetable::unlock(int number, long long first, long long last) {
    openfile& file = state_->get(number);
    const auto range = lockrange(file, first, last);
    const auto found = std::find(file.locks.begin(), file.locks.end(), range);
    if (found == file.locks.end())
        fail(gwerrornumber::permissiondenied);
    file.locks.erase(found);
}

void filetable::makefolder(const ansistring& name) {
    const std::string path = folderpath(state_->basefolder, name);
    if (::mkdir(path.c_str(), 0777) == 0)
        return;
    const int why = errno;
    if (why == EEXIST)
        fail(gwerrornumber::pathfileaccesserror);
    fail(openerror(why));
}

void filetable::removefolder(const ansistring& name) {
    const std::string path = folderpath(state_->basefolder, name);
    struct stat info {}, current {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        fail(gwerrornumber::pathnotfound);
    const std::string base = state_->basefolder.empty() ? "." : state_->basefolder;
    if (::stat(base.c_str(), &current) == 0 && current.st_dev == info.st_dev &&
        current.st_ino == info.st_ino)
        fail(gwerrornumber::pathfileaccesserror);
    if (::rmdir(path.c_str()) != 0)
        fail(errno == ENOTEMPTY || errno == EEXIST ? gwerrornumber::pathfileaccesserror
                                                   : openerror(errno));
}

long long filetable::location(int number) const {
    const openfile& file = state_->get(number);
    if (file.random())
        return file.recordsdone;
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
