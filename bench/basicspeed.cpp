// Speed of programs of the user's own: one CPU-bound program (nested loops with arithmetic, text
// building, a GOSUB on every pass, an array sieve) run by our interpreter and, in the same run, by
// yabasic and by pcbasic, each written in its own dialect. Figures are statements per CPU second:
// the statements are counted by our interpreter, and the other two run the same statements. Also
// the peak memory of `interpret --console` with a 100,000-element array. Passes or fails nothing.
// Usage: bench_basicspeed INTERPRET
#include "basic/basic.h"
#include "row.h"
#include "runtime/services.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The program in our dialect, which is also GW-BASIC's for pcbasic. `n` scales every part.
std::string gwprogram(int n) {
    return "10 N=" + std::to_string(n) + "\n" +
           "20 S=0: FOR I=1 TO N: FOR J=1 TO 100: S=S+I*J/7-J: NEXT J: NEXT I\n"
           "30 A$=\"\": FOR I=1 TO N*50: A$=A$+\"x\": IF LEN(A$)>50 THEN A$=\"\"\n"
           "40 NEXT I\n"
           "50 C=0: FOR I=1 TO N*50: GOSUB 200: NEXT I\n"
           "60 DIM F(10000): FOR K=1 TO N/20: FOR I=2 TO 10000: F(I)=0: NEXT I\n"
           "70 FOR I=2 TO 100: IF F(I)=0 THEN FOR J=I*I TO 10000 STEP I: F(J)=1: NEXT J\n"
           "80 NEXT I: NEXT K\n"
           "90 PRINT S;C: END\n"
           "200 C=C+1: RETURN\n";
}

// The same statements in yabasic's dialect.
std::string yabasicprogram(int n) {
    return "n=" + std::to_string(n) + "\n" +
           "s=0: for i=1 to n: for j=1 to 100: s=s+i*j/7-j: next j: next i\n"
           "a$=\"\": for i=1 to n*50: a$=a$+\"x\": if len(a$)>50 a$=\"\"\n"
           "next i\n"
           "c=0: for i=1 to n*50: gosub sub200: next i\n"
           "dim f(10000): for k=1 to n/20: for i=2 to 10000: f(i)=0: next i\n"
           "for i=2 to 100: if f(i)=0 then for j=i*i to 10000 step i: f(j)=1: next j: endif\n"
           "next i: next k\n"
           "print s, c\n"
           "end\n"
           "label sub200\n"
           "c=c+1: return\n";
}

double cpuseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct childrun {
    double cpuseconds = NAN;
    double peakmib = NAN;
};

// Runs a command with standard input and output on /dev/null; NaNs when it could not run.
childrun runchild(const std::vector<std::string>& command) {
    std::fflush(nullptr); // or the child would write what is buffered here once more
    const pid_t child = fork();
    if (child == 0) {
        std::freopen("/dev/null", "r", stdin);
        std::freopen("/dev/null", "w", stdout);
        std::vector<char*> argv;
        for (const auto& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return {};
    childrun run;
    run.cpuseconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakmib = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

void writefile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Statements of the program at scale n, and the CPU seconds of our interpreter for them.
void runours(int n, long long& statements, double& seconds) {
    const zov::basic::loadedprogram loaded = zov::basic::loadprogram(gwprogram(n));
    zov::basic::runoptions options;
    options.statementsrun = &statements;
    const double start = cpuseconds();
    zov::basic::runprogram(*loaded, options);
    seconds = cpuseconds() - start;
}

// CPU seconds of the program at scale n less those of an empty program (the interpreter's start).
double childseconds(const std::vector<std::string>& command, const std::string& file,
                    const std::string& program, const std::string& empty) {
    writefile(file, empty);
    const childrun idle = runchild(command);
    writefile(file, program);
    const childrun busy = runchild(command);
    return busy.cpuseconds - idle.cpuseconds;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s INTERPRET\n", argv[0]);
        return 2;
    }
    const std::string interpret = argv[1];
    char folder[] = "/tmp/basicspeedXXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string dir = folder;
    zov::soundsallowed = false;

    // Ours and yabasic at the full scale; pcbasic, some hundred times slower, at a small one.
    constexpr int fullscale = 4000;
    constexpr int smallscale = 20;
    long long statements = 0;
    double ours = 0;
    runours(fullscale, statements, ours);
    long long smallstatements = 0;
    double unused = 0;
    runours(smallscale, smallstatements, unused);

    const double yabasic = childseconds({"yabasic", dir + "/prog.yab"}, dir + "/prog.yab",
                                        yabasicprogram(fullscale), "end\n");
    const double pcbasic =
        childseconds({"pcbasic", dir + "/PROG.BAS", "-n", "-q", "-o=" + dir + "/OUT.TXT"},
                     dir + "/PROG.BAS", gwprogram(smallscale), "10 END\n");

    const double oursrate = static_cast<double>(statements) / ours;
    const double yabasicrate = static_cast<double>(statements) / yabasic;
    const double pcbasicrate = static_cast<double>(smallstatements) / pcbasic;
    std::printf("%lld statements: ours %.3f s, yabasic %.3f s; %lld statements: pcbasic %.3f s "
                "(CPU seconds, start-up subtracted)\n",
                statements, ours, yabasic, smallstatements, pcbasic);
    std::printf("statements per second: ours %.0f, yabasic %.0f, pcbasic %.0f\n", oursrate,
                yabasicrate, pcbasicrate);

    // Peak memory: the console runner with the array filled, beside the same runner with none.
    // GW-BASIC's subscripts stop at 32767: the terminal's own dialect has the larger array.
    writefile(dir + "/array.bas", "0 OPTION TERMINAL\n"
                                  "10 DIM A(100000): FOR I=0 TO 100000: A(I)=I: NEXT I: END\n");
    writefile(dir + "/none.bas", "10 END\n");
    const childrun witharray = runchild({interpret, "--console", dir + "/array.bas"});
    const childrun without = runchild({interpret, "--console", dir + "/none.bas"});
    writefile(dir + "/array.yab", "dim a(100000): for i=0 to 100000: a(i)=i: next i: end\n");
    const childrun yabasicarray = runchild({"yabasic", dir + "/array.yab"});
    std::printf("peak memory with a 100,000-element array: ours %.1f MiB (%.1f MiB without), "
                "yabasic %.1f MiB\n",
                witharray.peakmib, without.peakmib, yabasicarray.peakmib);

    std::string cleanup = "rm -rf '" + dir + "'";
    if (std::system(cleanup.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", dir.c_str());

    zovbench::printrow("BASIC statements/s, anchor yabasic", oursrate, yabasicrate, 0, "> yabasic",
                       oursrate > yabasicrate);
    zovbench::printrow("BASIC statements/s, anchor pcbasic", oursrate, pcbasicrate, 0,
                       ">= 20 x pcbasic", oursrate >= 20 * pcbasicrate);
    zovbench::printrow("BASIC 100,000-element array: peak MiB, anchor no array", witharray.peakmib,
                       without.peakmib, 1, "<= anchor + 4",
                       witharray.peakmib <= without.peakmib + 4);
    return 0;
}
