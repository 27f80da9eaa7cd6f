#pragma once
// The files of a running program: OPEN, CLOSE, PRINT #, WRITE #, INPUT #, LINE INPUT #,
// INPUT$(n, #f), EOF, LOF, LOC, KILL and NAME for sequential files; the record buffer, GET # and
// PUT # of random files; CHDIR, MKDIR and RMDIR; with GW-BASIC's file numbers, modes and error
// numbers. Every failure raises gwerror (numbers.h) with GW-BASIC's number.
//
// Names are Windows-1250 texts, as the program writes them, turned into UTF-8 for the file system.
// A relative name starts from the base folder the table was made with (the program's folder); `\`
// separates folders as `/` does. When no file has the exact name, a file of the same folder whose
// name differs only in the case of its letters is taken, so "DATA.TXT" finds "data.txt".
//
// Contents are bytes, Windows-1250 as the program's texts. Lines end with CR LF as GW-BASIC
// writes them; reading also takes a lone LF or a lone CR as a line end, and a Ctrl+Z byte (0x1A)
// ends the file as it does for GW-BASIC. Nothing adds a Ctrl+Z when a file is closed, so what a
// program writes stays plain text for other programs.
//
// A random file is read and written a record at a time through its record buffer (the buffer
// FIELD divides): GET fills the buffer from the file, PUT writes the buffer to the file at once.
//
// Only regular files are opened. Opening never waits: it is done without blocking, and a folder,
// a FIFO, a device or a socket is refused with 75 Path/File access error, since reading one could
// wait for ever or never end.
//
// Output is kept in a buffer of the file and reaches the disk when the buffer is full, at CLOSE
// and at closeall (which the interpreter calls at END and when a run ends in any other way). A
// failed write raises 61 Disk full (no space, a quota, the size limit) or 75.
#include "basic/inputfields.h"
#include "basic/numbers.h"
#include "runtime/ansi.h"

#include <memory>
#include <string>
#include <string_view>

namespace zov::basic {

// GW-BASIC's error numbers that files raise.
namespace gwerrornumber {
constexpr int badfilenumber = 52;
constexpr int filenotfound = 53;
constexpr int badfilemode = 54;
constexpr int filealreadyopen = 55;
constexpr int filealreadyexists = 58;
constexpr int deviceioerror = 57;
constexpr int diskfull = 61;
constexpr int inputpastend = 62;
constexpr int badfilename = 64;
constexpr int toomanyfiles = 67;
constexpr int deviceunavailable = 68;
constexpr int pathfileaccesserror = 75;
constexpr int pathnotfound = 76;
constexpr int fieldoverflow = 50;
constexpr int badrecordnumber = 63;
constexpr int permissiondenied = 70;
} // namespace gwerrornumber

// How many files a program may have open at once, numbered #1 to #n: GW-BASIC's default is 3.
constexpr int defaultmaxfiles = 3;
// The most files a table can be made for.
constexpr int largestmaxfiles = 15;

// A random file's record length when OPEN names none, and the longest there may be (GW-BASIC's
// when it is started with the largest /S: option).
constexpr int defaultrecordlength = 128;
constexpr int longestrecordlength = 32767;

// The line end that PRINT # and WRITE # write.
inline constexpr const char* filelineend = "\r\n";

enum class filemode { input, output, append, random };

class filetable {
  public:
    // Files are named relative to `basefolder` (UTF-8; empty for the current folder).
    explicit filetable(std::string basefolder, int maxfiles = defaultmaxfiles);
    // Closes every file; errors are dropped here, so call closeall first to hear of them.
    ~filetable();
    filetable(const filetable&) = delete;
    filetable& operator=(const filetable&) = delete;

    // OPEN name FOR mode AS #number [LEN = recordlength]. Errors: 5 a record length outside 1 to
    // longestrecordlength, 52 a number outside 1 to maxfiles, 55 the number is in use, or the
    // file is already open under another number for output, append or random (or at all when
    // this OPEN writes), 64 an empty name or one with a control character, 53 no such file
    // (input), 76 no such folder, 75 not a regular file, no permission.
    // OUTPUT empties the file or makes it; APPEND makes it when missing and writes at its end
    // (before a Ctrl+Z there, so that what is added can be read); RANDOM makes it when missing,
    // and `readonly` (ACCESS READ) opens it for GET alone, so that a read-only file can be read.
    void open(const ansistring& name, filemode mode, int number,
              int recordlength = defaultrecordlength, bool readonly = false);
    // The mode of OPEN's short form, OPEN "O", #1, "name": "I", "O", "A" or "R" in either case,
    // only the first character counts. Any other raises 54.
    static filemode modefromletter(const ansistring& letter);

    // CLOSE #number: writes what is buffered and frees the number. A number that is not open,
    // whatever its value, is no error. A failed write raises 61 or 75 after the number has been
    // freed.
    void close(int number);
    // CLOSE without numbers, END, the end of a run: closes every open file. When writes fail,
    // every file is still closed, then the first error is raised.
    void closeall();
    bool isopen(int number) const;

    // PRINT # and WRITE #: writes `text` as it is; the caller formats the items and ends the line
    // with filelineend. Raises 52 for a number that is not open, 54 for a file open for input;
    // a random file's text goes into its record buffer (below).
    void write(int number, const ansistring& text);
    // Characters written since the last line end of an output file, for PRINT #'s comma zones and
    // TAB: 0 at the start of a line. 52 and 54 as write.
    int column(int number) const;

    // INPUT #: one item. Blanks before it are skipped; a line end there ends an empty item (0 or
    // ""). A number runs to a blank, a comma or a line end; a text that starts with `"` runs to
    // the next `"`, line ends included; any other text runs to a comma or a line end and loses
    // its trailing blanks. No item is longer than 255 bytes: the rest is the next item. After a
    // blank or a closing quote, blanks up to a comma or a line end are skipped and that
    // separator is taken. NUL bytes are dropped. The text of a number is returned as read, for
    // dataitemnumber (inputfields.h). Raises 62 when only blanks are left, 52, and 54 for a file
    // open for output or append.
    ansistring inputfield(int number, fieldwant want);
    // LINE INPUT #: the rest of the line, without its line end; at most 255 bytes, the rest being
    // the next line. 62 at the end of the file.
    ansistring lineinput(int number);
    // INPUT$(count, #number): the next `count` bytes as they are. 62 when fewer are left.
    ansistring inputchars(int number, int count);

    // EOF(number): true when nothing is left to read (or a Ctrl+Z comes next). 52, and 54 for
    // a file open for output or append.
    bool endoffile(int number) const;
    // LOF(number): the file's length in bytes, with what is still buffered.
    long long length(int number) const;
    // LOC(number): 128-byte blocks read or written so far, as GW-BASIC counts a sequential file;
    // for a random file the number of the record last read or written.
    long long location(int number) const;

    // Random files. write, column, inputfield, lineinput and inputchars work on the record
    // buffer, from where the last of them stopped (GET goes back to its start): reading or
    // writing its last byte raises 50 FIELD overflow, a write keeping the bytes up to there.
    // EOF says whether the last GET was past the end.
    bool israndom(int number) const;
    // The record buffer of a random file, recordlength bytes (NUL bytes after OPEN): FIELD's
    // variables are views of it. 52 for a number that is not open, 54 for a sequential file.
    std::string& recordbuffer(int number);
    // GET #number[, record]: the record (1 the first; -1 for none given: the record after the last read
    // or written) into the buffer, NUL bytes past the end of the file. 63 for a record outside
    // 1 to 2^25; 54 for a number that is not open or a sequential file, 5 outside 0 to 255.
    void getrecord(int number, long long record = -1);
    // PUT #number[, record]: the buffer written as the record; records between the end of the
    // file and it are NUL bytes. 63 as GET; 75 for a file opened ACCESS READ; 61 a full disk.
    void putrecord(int number, long long record = -1);

    // LOCK and UNLOCK #number[, first TO last]: records `first` to `last` of a random file
    // (0 and 0 for the whole file), the whole file for a sequential one. A lock may not overlap
    // one the file holds (70 Permission denied); UNLOCK must name a range locked before (70).
    // Locks end when the file closes. Nobody else shares a run's files, so a lock keeps nothing
    // out but the file's own overlapping locks. 63 for a record outside 1 to 2^25 - 2.
    void lock(int number, long long first, long long last);
    void unlock(int number, long long first, long long last);

    // The folder relative names start from (UTF-8, empty for the current folder).
    const std::string& folder() const;
    // CHDIR: relative names start from the folder `name` names from now on (76 when it is no
    // folder, 64 for an empty name). MKDIR makes a folder (75 when the name exists, 76 when the
    // folder it goes in does not). RMDIR removes an empty folder (75 when it holds anything or
    // is the current one, 76 when there is none).
    void changefolder(const ansistring& name);
    void makefolder(const ansistring& name);
    void removefolder(const ansistring& name);

    // KILL name: deletes a file, or every file that `*` and `?` in the name's last part match
    // (see matchingfiles in filenames.h). 53 no such file (none matches, or a folder), 55 the file
    // is open, 75 read-only, not a regular file or no permission, 76 no such folder, 64 a bad
    // name. With wildcards nothing is deleted when one of the files is open or read-only.
    void kill(const ansistring& name);
    // NAME oldname AS newname: renames or moves a file. 53 no such old file, 58 the new one
    // exists, 55 the old one is open, 75 and 76 as KILL, 64 a bad name.
    void rename(const ansistring& oldname, const ansistring& newname);

    int maxfiles() const;

  private:
    struct state;
    std::unique_ptr<state> state_;
};

// Writes all of `bytes` to the descriptor, going on after interruptions: the one place where file
// output meets the disk. Raises 61 Disk full when the device has no room (no space, a quota, the
// file size limit) and 75 for any other failure. With an `offset` (0 or more) the bytes go there,
// as a random file's record does, and the descriptor's own position stays.
void writedescriptor(int fd, std::string_view bytes, long long offset = -1);

} // namespace zov::basic
