// The file table with real files in a scratch folder: reading, writing, appending, random files'
// records and locks, folders made, changed and removed, the errors of missing files, folders,
// read-only files, FIFOs and devices, a full disk, and pcbasic reading the same files as the
// table does.
#include "basic/files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using zov::basic::fieldwant;
using zov::basic::filemode;
using zov::basic::filetable;
using zov::basic::gwerror;
using namespace std::string_view_literals;
using namespace std::string_literals;

namespace {

// A fresh folder of its own for each test, removed at its end.
class scratchfolder {
  public:
    scratchfolder() {
        char pattern[] = "filesXXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~scratchfolder() { std::system(("chmod -R u+w " + path_ + "; rm -rf " + path_).c_str()); }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream(*this / name, std::ios::binary) << bytes;
    }
    std::string get(const std::string& name) const {
        std::ifstream in(*this / name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

  private:
    std::string path_;
};

// The GW-BASIC error number that `step` raises, 0 when it raises none.
int errorof(const std::function<void()>& step) {
    try {
        step();
    } catch (const gwerror& e) {
        return e.number();
    }
    return 0;
}

// Reads a whole file with INPUT # as texts, each item in brackets, and "<62>" at the error that
// ends it. EOF is asked before every item, as programs do, and once more past the end.
std::string textitems(filetable& files, int number) {
    std::string out;
    for (int i = 0; i < 20; ++i) {
        if (files.endoffile(number))
            return out + "<eof>";
        try {
            out += "[" + files.inputfield(number, fieldwant::text) + "]";
        } catch (const gwerror& e) {
            return out + "<" + std::to_string(e.number()) + ">";
        }
    }
    return out;
}

std::string lines(filetable& files, int number) {
    std::string out;
    while (!files.endoffile(number))
        out += "[" + files.lineinput(number) + "]";
    return out;
}

struct readcase {
    const char* name;
    std::string_view bytes;
    const char* items; // INPUT # of texts
    const char* lines; // LINE INPUT #
};

const readcase readcases[] = {
    {"blanksandcommas", "a b ,c\r\n  d  \r\n"sv, "[a b][c][d]<eof>", "[a b ,c][  d  ]"},
    {"quotedtexts", "\"q,x\" y ,z\r\n\"\",\" s \""sv, "[q,x][y][z][][ s ]<eof>",
     "[\"q,x\" y ,z][\"\",\" s \"]"},
    {"emptylinesareemptyitems", "1\r\n\r\n2,,3"sv, "[1][][2][][3]<eof>", "[1][][2,,3]"},
    {"everylineend", "l1\r\nl2\nl3\rl4\n\rl5"sv, "[l1][l2][l3][l4][][l5]<eof>",
     "[l1][l2][l3][l4][][l5]"},
    {"ctrlzendsthefile",
     "abc\r\n\x1a"
     "def\r\n"sv,
     "[abc]<eof>", "[abc]"},
    {"linesinsidequotes", "\"a\r\nb\",c"sv, "[a\r\nb][c]<eof>", "[\"a][b\",c]"},
    {"trailingblanks", "x\r\n   "sv, "[x]<62>", "[x][   ]"},
    {"nolineendatend", "last"sv, "[last]<eof>", "[last]"},
    {"windows1250",
     "\x9e"
     "lt\xfd k\xf4\x9f\r\n"sv,
     "[\x9e"
     "lt\xfd k\xf4\x9f]<eof>",
     "[\x9e"
     "lt\xfd k\xf4\x9f]"},
};

TEST(basicfiles, inputitemsandlinesasgwbasicreadsthem) {
    scratchfolder folder;
    filetable files(folder.path());
    for (const readcase& c : readcases) {
        folder.put("IN.TXT", std::string(c.bytes));
        files.open("IN.TXT", filemode::input, 1);
        EXPECT_EQ(textitems(files, 1), c.items) << c.name;
        files.close(1);
        files.open("in.txt", filemode::input, 2);
        EXPECT_EQ(lines(files, 2), c.lines) << c.name;
        files.close(2);
    }
}

TEST(basicfiles, numberitemsendatblanks) {
    struct numbercase {
        const char* bytes;
        std::vector<std::string> items;
    };
    const numbercase cases[] = {
        {"a b ,c", {"a", "b", "c"}},
        {"\"q,x\" y", {"\"q", "x\"", "y"}},
        {"1E2X 7", {"1E2X", "7"}},
        {"1 2\r\n\r\n3,,4", {"1", "2", "", "3", "", "4"}},
        {" 12abc,&H10 1\t2", {"12abc", "&H10", "1\t2"}},
        {"5\n6\r7", {"5", "6", "7"}},
        {" 3 \r\n-4 , 5 ", {"3", "-4", "5"}},
    };
    scratchfolder folder;
    filetable files(folder.path());
    for (const numbercase& c : cases) {
        folder.put("N.TXT", c.bytes);
        files.open("N.TXT", filemode::input, 1);
        std::vector<std::string> items;
        while (!files.endoffile(1))
            items.push_back(files.inputfield(1, fieldwant::number));
        EXPECT_EQ(items, c.items) << c.bytes;
        EXPECT_EQ(errorof([&] { files.inputfield(1, fieldwant::number); }), 62) << c.bytes;
        files.close(1);
    }
}

TEST(basicfiles, linesandtextsstopat255bytes) {
    struct longcase {
        std::string bytes;
        std::vector<std::size_t> lines, items; // the lengths read
    };
    const std::string a300(300, 'a');
    const longcase cases[] = {
        {a300 + "\r\nb\r\n", {255, 45, 1}, {255, 45, 1}},
        {a300.substr(45) + "\r\nb\r\n", {255, 0, 1}, {255, 0, 1}},
        {"\"" + a300 + "\",b\r\n", {255, 49}, {255, 46, 1}},
    };
    scratchfolder folder;
    filetable files(folder.path());
    for (const longcase& c : cases) {
        folder.put("LONG.TXT", c.bytes);
        std::vector<std::size_t> lengths;
        files.open("LONG.TXT", filemode::input, 1);
        while (!files.endoffile(1))
            lengths.push_back(files.lineinput(1).size());
        files.close(1);
        EXPECT_EQ(lengths, c.lines) << c.bytes;
        lengths.clear();
        files.open("LONG.TXT", filemode::input, 1);
        while (!files.endoffile(1))
            lengths.push_back(files.inputfield(1, fieldwant::text).size());
        files.close(1);
        EXPECT_EQ(lengths, c.items) << c.bytes;
    }
}

TEST(basicfiles, writeappendandreadback) {
    scratchfolder folder;
    filetable files(folder.path());
    files.open("OUT.TXT", filemode::output, 1);
    files.write(1, "abc");
    EXPECT_EQ(files.column(1), 3);
    files.write(1, " 1 ");
    EXPECT_EQ(files.column(1), 6);
    files.write(1, "\r\n");
    EXPECT_EQ(files.column(1), 0);
    files.write(1, "\"q,r\",3\r\nx");
    EXPECT_EQ(files.column(1), 1);
    EXPECT_EQ(files.length(1), 18);
    EXPECT_EQ(files.location(1), 0);
    files.close(1);
    EXPECT_EQ(folder.get("OUT.TXT"), "abc 1 \r\n\"q,r\",3\r\nx");

    // APPEND writes over a Ctrl+Z at the end, so that what it adds can be read.
    folder.put("OUT.TXT", folder.get("OUT.TXT") + "\x1a");
    files.open("out.txt", filemode::append, 3);
    files.write(3, "yz\r\n");
    files.close(3);
    EXPECT_EQ(folder.get("OUT.TXT"), "abc 1 \r\n\"q,r\",3\r\nxyz\r\n");
    files.open("NEW.TXT", filemode::append, 2);
    files.write(2, "n");
    files.closeall();
    EXPECT_EQ(folder.get("NEW.TXT"), "n");

    files.open("OUT.TXT", filemode::input, 1);
    EXPECT_EQ(files.location(1), 1);
    EXPECT_EQ(files.length(1), 22);
    EXPECT_EQ(files.inputchars(1, 4), "abc ");
    EXPECT_EQ(files.inputfield(1, fieldwant::number), "1");
    EXPECT_EQ(files.inputfield(1, fieldwant::text), "q,r");
    EXPECT_EQ(files.inputfield(1, fieldwant::number), "3");
    EXPECT_EQ(files.lineinput(1), "xyz");
    EXPECT_TRUE(files.endoffile(1));
    EXPECT_EQ(errorof([&] { files.lineinput(1); }), 62);
    EXPECT_EQ(errorof([&] { files.inputchars(1, 1); }), 62);
    files.close(1);

    // OUTPUT empties a file that exists.
    files.open("OUT.TXT", filemode::output, 1);
    files.close(1);
    EXPECT_EQ(folder.get("OUT.TXT"), "");
}

TEST(basicfiles, outputreachesthediskwhenthetablegoesaway) {
    scratchfolder folder;
    {
        filetable files(folder.path());
        files.open("KEPT.TXT", filemode::output, 1);
        files.write(1, std::string(10000, 'x'));
    }
    EXPECT_EQ(folder.get("KEPT.TXT").size(), 10000u);
}

TEST(basicfiles, namesinanycaseandfolders) {
    scratchfolder folder;
    ::mkdir((folder / "Sub").c_str(), 0755);
    folder.put("Sub/Data.txt", "found\r\n");
    filetable files(folder.path());
    for (const char* name : {"Sub/Data.txt", "SUB\\DATA.TXT", "sub/data.TXT", "C:SUB\\DATA.TXT"}) {
        files.open(name, filemode::input, 1);
        EXPECT_EQ(files.lineinput(1), "found") << name;
        files.close(1);
    }
    files.open("sub\\new.txt", filemode::output, 1);
    files.close(1);
    EXPECT_EQ(::access((folder / "Sub/new.txt").c_str(), F_OK), 0);

    files.rename("SUB\\NEW.TXT", "moved.txt");
    EXPECT_EQ(::access((folder / "moved.txt").c_str(), F_OK), 0);
    files.kill("MOVED.TXT");
    EXPECT_NE(::access((folder / "moved.txt").c_str(), F_OK), 0);
}

// The folder the error cases run in.
void errorfixture(const scratchfolder& folder) {
    folder.put("EX.TXT", "abc\r\n");
    folder.put("EX2.TXT", "x");
    ::mkdir((folder / "DIR").c_str(), 0755);
}

// Error cases that pcbasic meets the same way: the statements of a program and the same steps
// on the table, with GW-BASIC's number (0 for none). Every case starts with no file open.
struct sharedcase {
    const char* name;
    const char* basic;
    std::function<void(filetable&)> step;
    int number;
};

const sharedcase sharedcases[] = {
    {"missingfile", "OPEN \"NONE.TXT\" FOR INPUT AS #1",
     [](filetable& f) { f.open("NONE.TXT", filemode::input, 1); }, 53},
    {"missingfolder", "OPEN \"NODIR\\X.TXT\" FOR OUTPUT AS #1",
     [](filetable& f) { f.open("NODIR\\X.TXT", filemode::output, 1); }, 76},
    {"folderforinput", "OPEN \"DIR\" FOR INPUT AS #1",
     [](filetable& f) { f.open("DIR", filemode::input, 1); }, 53},
    {"emptyname", "OPEN \"\" FOR INPUT AS #1", [](filetable& f) { f.open("", filemode::input, 1); },
     52},
    {"numberzero", "OPEN \"EX.TXT\" FOR INPUT AS #0",
     [](filetable& f) { f.open("EX.TXT", filemode::input, 0); }, 52},
    {"numberpastmax", "OPEN \"EX.TXT\" FOR INPUT AS #4",
     [](filetable& f) { f.open("EX.TXT", filemode::input, 4); }, 52},
    {"numberinuse", "OPEN \"EX.TXT\" FOR INPUT AS #1: OPEN \"EX2.TXT\" FOR INPUT AS #1",
     [](filetable& f) {
         f.open("EX.TXT", filemode::input, 1);
         f.open("EX2.TXT", filemode::input, 1);
     },
     55},
    {"readtwice", "OPEN \"EX.TXT\" FOR INPUT AS #1: OPEN \"EX.TXT\" FOR INPUT AS #2",
     [](filetable& f) {
         f.open("EX.TXT", filemode::input, 1);
         f.open("EX.TXT", filemode::input, 2);
     },
     0},
    {"writewhileread", "OPEN \"EX.TXT\" FOR INPUT AS #1: OPEN \"EX.TXT\" FOR OUTPUT AS #2",
     [](filetable& f) {
         f.open("EX.TXT", filemode::input, 1);
         f.open("EX.TXT", filemode::output, 2);
     },
     55},
    {"badmodeletter", "OPEN \"X\", #1, \"EX.TXT\"",
     [](filetable& f) { f.open("EX.TXT", filetable::modefromletter("X"), 1); }, 54},
    {"shortform", "OPEN \"inp\", #1, \"EX.TXT\"",
     [](filetable& f) { f.open("EX.TXT", filetable::modefromletter("inp"), 1); }, 0},
    {"printtoinput", "OPEN \"EX.TXT\" FOR INPUT AS #1: PRINT #1, \"x\"",
     [](filetable& f) {
         f.open("EX.TXT", filemode::input, 1);
         f.write(1, "x\r\n");
     },
     54},
    {"printnotopen", "PRINT #2, \"x\"", [](filetable& f) { f.write(2, "x\r\n"); }, 52},
    {"inputnotopen", "INPUT #2, A$", [](filetable& f) { f.inputfield(2, fieldwant::text); }, 52},
    {"inputfromoutput", "OPEN \"W.TXT\" FOR OUTPUT AS #3: INPUT #3, A",
     [](filetable& f) {
         f.open("W.TXT", filemode::output, 3);
         f.inputfield(3, fieldwant::number);
     },
     54},
    {"lineinputfromappend", "OPEN \"W.TXT\" FOR APPEND AS #3: LINE INPUT #3, A$",
     [](filetable& f) {
         f.open("W.TXT", filemode::append, 3);
         f.lineinput(3);
     },
     54},
    {"eofofoutput", "OPEN \"W.TXT\" FOR OUTPUT AS #3: A=EOF(3)",
     [](filetable& f) {
         f.open("W.TXT", filemode::output, 3);
         f.endoffile(3);
     },
     54},
    {"inputzerochars", "OPEN \"EX.TXT\" FOR INPUT AS #1: A$=INPUT$(0, #1)",
     [](filetable& f) {
         f.open("EX.TXT", filemode::input, 1);
         f.inputchars(1, 0);
     },
     5},
    {"inputcharspastend", "OPEN \"EX.TXT\" FOR INPUT AS #1: A$=INPUT$(6, #1)",
     [](filetable& f) {
         f.open("EX.TXT", filemode::input, 1);
         f.inputchars(1, 6);
     },
     62},
    {"lineinputpastend", "OPEN \"EX.TXT\" FOR INPUT AS #1: LINE INPUT #1, A$: LINE INPUT #1, A$",
     [](filetable& f) {
         f.open("EX.TXT", filemode::input, 1);
         f.lineinput(1);
         f.lineinput(1);
     },
     62},
    {"closenotopen", "CLOSE #2: CLOSE #9",
     [](filetable& f) {
         f.close(2);
         f.close(9);
     },
     0},
    {"killmissing", "KILL \"NONE.TXT\"", [](filetable& f) { f.kill("NONE.TXT"); }, 53},
    {"killopen", "OPEN \"EX.TXT\" FOR INPUT AS #1: KILL \"EX.TXT\"",
     [](filetable& f) {
         f.open("EX.TXT", filemode::input, 1);
         f.kill("EX.TXT");
     },
     55},
    {"namemissing", "NAME \"NONE.TXT\" AS \"X.TXT\"",
     [](filetable& f) { f.rename("NONE.TXT", "X.TXT"); }, 53},
    {"nametoexisting", "NAME \"EX.TXT\" AS \"EX2.TXT\"",
     [](filetable& f) { f.rename("EX.TXT", "EX2.TXT"); }, 58},
    {"nameopen", "OPEN \"EX.TXT\" FOR INPUT AS #1: NAME \"EX.TXT\" AS \"Y.TXT\"",
     [](filetable& f) {
         f.open("EX.TXT", filemode::input, 1);
         f.rename("EX.TXT", "Y.TXT");
     },
     55},
};

TEST(basicfiles, killwithwildcards) {
    scratchfolder folder;
    for (const char* name : {"A.BAK", "b.bak", "C.TXT", "NOEXT", ".hidden.bak", "AB.BAK"})
        folder.put(name, "x");
    ::mkdir((folder / "X.BAK").c_str(), 0755);
    filetable files(folder.path());
    auto present = [&] {
        std::string names;
        for (const char* name : {"A.BAK", "b.bak", "C.TXT", "NOEXT", ".hidden.bak", "AB.BAK"})
            if (::access((folder / name).c_str(), F_OK) == 0)
                names += std::string(name) + " ";
        return names;
    };
    EXPECT_EQ(errorof([&] { files.kill("?.BAK"); }), 0);
    EXPECT_EQ(present(), "C.TXT NOEXT .hidden.bak AB.BAK ");
    EXPECT_EQ(errorof([&] { files.kill("?.BAK"); }), 53);
    EXPECT_EQ(errorof([&] { files.kill("*"); }), 0);
    EXPECT_EQ(present(), "C.TXT .hidden.bak AB.BAK ");
    EXPECT_EQ(errorof([&] { files.kill("X*\\*.*"); }), 64);
    files.open("c.txt", filemode::input, 1);
    EXPECT_EQ(errorof([&] { files.kill("*.*"); }), 55);
    EXPECT_EQ(present(), "C.TXT .hidden.bak AB.BAK ");
    files.close(1);
    EXPECT_EQ(errorof([&] { files.kill("A:*.*"); }), 0);
    EXPECT_EQ(present(), ".hidden.bak ");
    EXPECT_EQ(::access((folder / "X.BAK").c_str(), F_OK), 0);
}

TEST(basicfiles, errorsasgwbasicnumbersthem) {
    scratchfolder folder;
    errorfixture(folder);
    folder.put("RO.TXT", "keep");
    ::chmod((folder / "RO.TXT").c_str(), 0444);
    ASSERT_EQ(::mkfifo((folder / "FIFO").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", (folder / "DEV").c_str()), 0);
    filetable files(folder.path());
    for (const sharedcase& c : sharedcases) {
        EXPECT_EQ(errorof([&] { c.step(files); }), c.number) << c.name;
        files.closeall();
    }

    // Where this table and pcbasic part: a read-only file is read-only for the superuser too;
    // FIFOs and devices are refused without waiting; a folder is no file to write or kill.
    struct errorcase {
        const char* name;
        std::function<void()> step;
        int number;
    };
    auto openclose = [&](const char* name, filemode mode) {
        files.open(name, mode, 1);
        files.close(1);
    };
    const errorcase cases[] = {
        {"missingfolderforinput", [&] { openclose("NODIR/X.TXT", filemode::input); }, 76},
        {"folderforoutput", [&] { openclose("DIR", filemode::output); }, 75},
        {"readonlyforoutput", [&] { openclose("RO.TXT", filemode::output); }, 75},
        {"readonlyforappend", [&] { openclose("RO.TXT", filemode::append); }, 75},
        {"readonlyforinput", [&] { openclose("RO.TXT", filemode::input); }, 0},
        {"fifoforinput", [&] { openclose("FIFO", filemode::input); }, 75},
        {"fifoforoutput", [&] { openclose("FIFO", filemode::output); }, 75},
        {"fifoforappend", [&] { openclose("FIFO", filemode::append); }, 75},
        {"device", [&] { openclose("DEV", filemode::input); }, 75},
        {"wildcard", [&] { openclose("*.TXT", filemode::input); }, 64},
        {"devicename", [&] { openclose("LPT1:", filemode::output); }, 68},
        {"unknownmode", [&] { filetable::modefromletter("X"); }, 54},
        {"columnofinput",
         [&] {
             files.open("EX.TXT", filemode::input, 1);
             files.column(1);
         },
         54},
        {"readwhilewritten",
         [&] {
             files.open("W.TXT", filemode::output, 3);
             files.open("W.TXT", filemode::input, 1);
         },
         55},
        {"killfolder", [&] { files.kill("DIR"); }, 53},
        {"killreadonly", [&] { files.kill("RO.TXT"); }, 75},
        {"killfifo", [&] { files.kill("FIFO"); }, 75},
        {"nameintomissingfolder", [&] { files.rename("EX.TXT", "NODIR/X.TXT"); }, 76},
    };
    for (const errorcase& c : cases) {
        EXPECT_EQ(errorof(c.step), c.number) << c.name;
        files.closeall();
    }
    EXPECT_EQ(folder.get("RO.TXT"), "keep");
}

TEST(basicfiles, afulldiskisdiskfull) {
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    EXPECT_EQ(errorof([&] { zov::basic::writedescriptor(full, "x"); }), 61);
    ::close(full);

    // A file that may not grow past 100 bytes stands for a disk that is full: the error comes
    // when the buffer reaches the disk, every file is still closed, and what fitted is there.
    scratchfolder folder;
    filetable files(folder.path());
    files.open("BIG.TXT", filemode::output, 1);
    files.open("SMALL.TXT", filemode::output, 2);
    files.write(1, std::string(300, 'x'));
    files.write(2, "ok");
    const auto oldhandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit limit = old;
    limit.rlim_cur = 100;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const int number = errorof([&] { files.closeall(); });
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldhandler);
    EXPECT_EQ(number, 61);
    EXPECT_FALSE(files.isopen(1));
    EXPECT_FALSE(files.isopen(2));
    EXPECT_EQ(folder.get("SMALL.TXT"), "ok");
    EXPECT_EQ(folder.get("BIG.TXT").size(), 100u);
}

TEST(basicfiles, randomfileswriteandreadrecords) {
    scratchfolder folder;
    filetable files(folder.path());
    files.open("REC.DAT", filemode::random, 1, 4);
    EXPECT_TRUE(files.israndom(1));
    EXPECT_EQ(files.recordbuffer(1), std::string(4, '\0'));
    files.recordbuffer(1) = "aaaa";
    files.putrecord(1); // record 1, the one after none
    files.recordbuffer(1) = "cccc";
    files.putrecord(1, 3); // record 2 is left as NUL bytes
    files.recordbuffer(1) = "dddd";
    files.putrecord(1); // the record after the last one written
    EXPECT_EQ(files.location(1), 4);
    EXPECT_EQ(files.length(1), 16);
    EXPECT_EQ(folder.get("REC.DAT"), "aaaa"s + std::string(4, '\0') + "ccccdddd");

    files.getrecord(1, 1);
    EXPECT_EQ(files.recordbuffer(1), "aaaa");
    EXPECT_FALSE(files.endoffile(1));
    files.getrecord(1, 4);
    EXPECT_EQ(files.recordbuffer(1), "dddd");
    EXPECT_FALSE(files.endoffile(1)); // the last record read is no end yet
    files.getrecord(1);
    EXPECT_EQ(files.recordbuffer(1), std::string(4, '\0'));
    EXPECT_TRUE(files.endoffile(1));
    EXPECT_EQ(files.location(1), 5);

    // A record shorter than the record length at the end reads with NUL bytes after it.
    files.close(1);
    folder.put("SHORT.DAT", "abcdef");
    files.open("short.dat", filemode::random, 2, 4);
    files.getrecord(2, 2);
    EXPECT_EQ(files.recordbuffer(2), "ef\0\0"s);

    const struct {
        const char* name;
        std::function<void()> step;
        int number;
    } cases[] = {
        {"recordzero", [&] { files.getrecord(2, 0); }, 63},
        {"recordpastthelast", [&] { files.putrecord(2, (1LL << 25) + 1); }, 63},
        {"recordsofasequentialfile",
         [&] {
             files.open("SEQ.TXT", filemode::output, 3);
             files.getrecord(3);
         },
         54},
        {"bufferofasequentialfile", [&] { files.recordbuffer(3); }, 54},
        {"recordsofanumbernotopen", [&] { files.putrecord(1); }, 54},
        {"bufferofanumbernotopen", [&] { files.recordbuffer(1); }, 52},
        {"printintoarandomfile", [&] { files.write(2, "x"); }, 54},
        {"inputfromarandomfile", [&] { files.lineinput(2); }, 54},
        {"recordlengthzero", [&] { files.open("Z.DAT", filemode::random, 1, 0); }, 5},
        {"recordlengthtoolong", [&] { files.open("Z.DAT", filemode::random, 1, 32768); }, 5},
        {"randomtwice", [&] { files.open("SHORT.DAT", filemode::random, 1, 4); }, 55},
        {"inputofarandomfile", [&] { files.open("SHORT.DAT", filemode::input, 1); }, 55},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorof(c.step), c.number) << c.name;
}

TEST(basicfiles, arandomfileisaregularfileandreadonlyonlyforaccessread) {
    scratchfolder folder;
    folder.put("RO.DAT", "keep");
    ::chmod((folder / "RO.DAT").c_str(), 0444);
    ASSERT_EQ(::mkfifo((folder / "FIFO").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", (folder / "DEV").c_str()), 0);
    ::mkdir((folder / "DIR").c_str(), 0755);
    filetable files(folder.path());
    // A FIFO with no writer and a device would hold the window: refused at once.
    EXPECT_EQ(errorof([&] { files.open("FIFO", filemode::random, 1); }), 75);
    EXPECT_EQ(errorof([&] { files.open("FIFO", filemode::random, 1, 8, true); }), 75);
    EXPECT_EQ(errorof([&] { files.open("DEV", filemode::random, 1); }), 75);
    EXPECT_EQ(errorof([&] { files.open("DIR", filemode::random, 1); }), 75);
    EXPECT_EQ(errorof([&] { files.open("RO.DAT", filemode::random, 1); }), 75);
    EXPECT_EQ(errorof([&] { files.open("NONE.DAT", filemode::random, 1, 8, true); }), 53);
    files.open("RO.DAT", filemode::random, 1, 2, true);
    files.getrecord(1, 2);
    EXPECT_EQ(files.recordbuffer(1), "ep");
    EXPECT_EQ(errorof([&] { files.putrecord(1, 1); }), 75);
    files.closeall();
    EXPECT_EQ(folder.get("RO.DAT"), "keep");
}

TEST(basicfiles, locksmaynotoverlapandunlockwhatwaslocked) {
    scratchfolder folder;
    filetable files(folder.path());
    files.open("R.DAT", filemode::random, 1, 8);
    files.open("S.TXT", filemode::output, 2);
    const struct {
        const char* name;
        std::function<void()> step;
        int number;
    } steps[] = {
        {"lockrecords", [&] { files.lock(1, 2, 4); }, 0},
        {"overlapatanend", [&] { files.lock(1, 4, 6); }, 70},
        {"besidethem", [&] { files.lock(1, 5, 5); }, 0},
        {"thewholefile", [&] { files.lock(1, 0, 0); }, 70},
        {"unlockanotherrange", [&] { files.unlock(1, 2, 3); }, 70},
        {"unlockthesame", [&] { files.unlock(1, 2, 4); }, 0},
        {"unlockagain", [&] { files.unlock(1, 2, 4); }, 70},
        {"recordzero", [&] { files.lock(1, -1, 3); }, 63},
        {"sequentialrangesarethewholefile", [&] { files.lock(2, 3, 9); }, 0},
        {"sequentialagain", [&] { files.lock(2, 0, 0); }, 70},
        {"sequentialunlock", [&] { files.unlock(2, 1, 1); }, 0},
        {"notopen", [&] { files.lock(3, 0, 0); }, 52},
    };
    for (const auto& s : steps)
        EXPECT_EQ(errorof(s.step), s.number) << s.name;
    // Closing a file ends its locks.
    files.close(1);
    files.open("R.DAT", filemode::random, 1, 8);
    EXPECT_EQ(errorof([&] { files.lock(1, 5, 5); }), 0);
}

TEST(basicfiles, foldersaremadechangedandremoved) {
    scratchfolder folder;
    filetable files(folder.path());
    EXPECT_EQ(errorof([&] { files.makefolder("SUB"); }), 0);
    EXPECT_EQ(errorof([&] { files.makefolder("sub"); }), 75) << "a folder of that name but case";
    EXPECT_EQ(errorof([&] { files.makefolder("NO\\DEEPER"); }), 76);
    EXPECT_EQ(errorof([&] { files.makefolder(""); }), 64);
    files.changefolder("Sub");
    files.open("IN.TXT", filemode::output, 1);
    files.close(1);
    EXPECT_EQ(::access((folder / "SUB/IN.TXT").c_str(), F_OK), 0);
    EXPECT_EQ(errorof([&] { files.removefolder("."); }), 75) << "the current folder";
    files.makefolder("INNER");
    files.changefolder("INNER");
    files.changefolder("..\\..");
    EXPECT_EQ(errorof([&] { files.removefolder("SUB"); }), 75) << "not empty";
    files.kill("SUB\\IN.TXT");
    files.removefolder("sub\\inner");
    // The folder relative names start from is the folder itself, not a way through SUB.
    files.changefolder("SUB");
    files.changefolder("..");
    files.removefolder("SUB");
    EXPECT_EQ(errorof([&] { files.removefolder("SUB"); }), 76);
    EXPECT_EQ(errorof([&] { files.changefolder("SUB"); }), 76);
    folder.put("FILE.TXT", "x");
    EXPECT_EQ(errorof([&] { files.changefolder("FILE.TXT"); }), 76);
    EXPECT_EQ(errorof([&] { files.removefolder("FILE.TXT"); }), 76);
    EXPECT_EQ(errorof([&] { files.changefolder(""); }), 64);
    files.open("FILE.TXT", filemode::input, 1);
    EXPECT_EQ(files.lineinput(1), "x");
}

// pcbasic reads the same files with INPUT # and LINE INPUT # and meets the same errors.
TEST(basicfiles, pcbasicreadsthesameitemsandmeetsthesameerrors) {
    if (std::system("command -v pcbasic >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pcbasic is not installed (Debian package python3-pcbasic)";
    scratchfolder folder;
    std::string program = "10 ON ERROR GOTO 900\n";
    int line = 20;
    int index = 0;
    std::string ours;
    filetable files(folder.path());
    for (const readcase& c : readcases) {
        // pcbasic's output wraps at 80 columns and writes CR LF: items with line ends inside
        // are left to the table above.
        if (std::string(c.name) == "linesinsidequotes")
            continue;
        const std::string name = "F" + std::to_string(index++) + ".TXT";
        folder.put(name, std::string(c.bytes));
        program += std::to_string(line) + " OPEN \"" + name +
                   "\" FOR INPUT AS #1: GOSUB 500: CLOSE 1: PRINT\n";
        program += std::to_string(line + 1) + " OPEN \"" + name +
                   "\" FOR INPUT AS #1: GOSUB 600: CLOSE 1: PRINT\n";
        line += 10;
        files.open(name, filemode::input, 1);
        ours += textitems(files, 1) + "\n";
        files.close(1);
        files.open(name, filemode::input, 1);
        ours += lines(files, 1) + "\n";
        files.close(1);
    }
    // Then the error cases, each on a line of its own, with the number that ERR gives.
    program += std::to_string(line) + " ON ERROR GOTO 950\n";
    line += 10;
    errorfixture(folder);
    for (const sharedcase& c : sharedcases) {
        program += std::to_string(line) + " E=0: " + c.basic + "\n";
        program +=
            std::to_string(line + 1) + " PRINT \"" + c.name + "\";E: CLOSE: ON ERROR GOTO 950\n";
        line += 10;
        ours += std::string(c.name) + " " + std::to_string(errorof([&] { c.step(files); })) + " \n";
        files.closeall();
    }
    program += std::to_string(line) +
               " END\n"
               "500 FOR I=1 TO 20: IF EOF(1) THEN PRINT \"<eof>\";: RETURN\n"
               "510 INPUT #1, A$: PRINT \"[\";A$;\"]\";: NEXT: RETURN\n"
               "600 WHILE NOT EOF(1): LINE INPUT #1, A$: PRINT \"[\";A$;\"]\";: WEND: RETURN\n"
               "900 PRINT \"<\";MID$(STR$(ERR),2);\">\";: RESUME 520\n"
               "520 RETURN\n"
               "950 E=ERR: RESUME NEXT\n";
    folder.put("READ.BAS", program);
    const std::string command =
        "cd " + folder.path() + " && pcbasic READ.BAS -n -q -o=OUT.TXT </dev/null >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string theirs;
    for (const char c : folder.get("OUT.TXT"))
        if (c != '\r')
            theirs += c;
    EXPECT_EQ(ours, theirs);
}

} // namespace
