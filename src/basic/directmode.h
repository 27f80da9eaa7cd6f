#pragma once
// GW-BASIC's direct mode: typed lines either stored as the program's numbered lines or run at
// once, with the commands that handle the program (RUN, LIST, SAVE, RENUM, CONT ...). Everything
// it says goes through the runtime's screen and speech, as a program's PRINT does, so a window
// and the console show the same. The session lives as long as its host's command line.
#include "basic/basic.h"
#include "basic/linestore.h"

#include <functional>
#include <string>

namespace zov::basic {

// What a session needs from its host.
struct directhost {
    // INPUT and LINE INPUT of a running program: one answer line, false at the end of input.
    std::function<bool(const ansistring& prompt, ansistring& answer)> input;
    // True when no key will ever come (see runoptions::keysended).
    std::function<bool()> keysended;
    // When set, the session's own lines (its messages, "Ok", LIST's lines, the typed line written
    // back) go here whole instead of on the screen's 80 columns: for a console, whose lines have
    // no width. They are spoken all the same.
    std::function<void(const ansistring& line)> ownline;
};

class directsession {
  public:
    explicit directsession(directhost host);

    // Writes GW-BASIC's first "Ok".
    void start();
    // One typed line (Windows-1250, without its line end). It is written on the screen as typed
    // (after AUTO's number when AUTO offers one), then stored, run or carried out as a command;
    // "Ok" follows every direct line. A line holding Ctrl+C (code 3) is dropped as the break key
    // drops it, and ends AUTO.
    void enterline(const ansistring& line);
    // Ctrl+Break between lines: ends AUTO. (While a program runs, the runtime's breakrequested
    // stops it.)
    void interrupt();

    // For the window's menus, as the commands do but with no typed line written back: loads the
    // program at `path` (LOAD), writes the program to `path` (SAVE), each false after writing why
    // not; runs the program (RUN) and writes "Ok".
    bool openfile(const std::string& path);
    bool savefile(const std::string& path);
    void runprogram();
    // Clears the program as NEW does, writing nothing.
    void clearprogram() { newprogram(); }

    // SYSTEM was entered.
    bool ended() const { return ended_; }
    // The line offered for editing after EDIT or a syntax error in a program line, as LIST writes
    // it ("20 PRINT A"); empty when none. The console has written it; a window puts it where the
    // next line is typed. Cleared by the next line entered.
    const ansistring& editoffer() const { return editoffer_; }
    // AUTO's number when AUTO waits for a line ("30 ", "20*"), empty otherwise; it is on the
    // screen already.
    ansistring autooffer() const;
    // The program in memory, and whether it changed since it was last loaded or saved.
    const linestore& program() const { return store_; }
    bool changed() const { return changed_; }
    // The path of the file last loaded or saved, empty when none.
    const std::string& filename() const { return filename_; }

  private:
    directhost host_;
    linestore store_;
    sessionmachine machine_;
    bool ended_ = false;
    bool changed_ = false;
    bool autoing_ = false;
    autonumbering auto_;
    int current_ = 0;         // ".": the line last entered, listed, edited or in error
    int resumeat_ = -1;       // the statement CONT goes on at, -1 for "Can't continue"
    loadedprogram resumable_; // the program CONT goes on in
    ansistring editoffer_;
    bool noprompt_ = false; // the run ended in AUTO, EDIT or SYSTEM: no "Ok" after it
    std::string filename_;

    // Writes a line of the session's own on a line of its own, spoken unless `spoken` is false.
    void sessionline(const ansistring& text, bool spoken = true);
    // Writes GW-BASIC's message of error `number`, which ERR then says.
    void failwith(int number);
    void numberedline(const ansistring& text);
    void autoline(const ansistring& text);
    // False when no "Ok" follows (AUTO, EDIT, SYSTEM).
    bool directline(const ansistring& text);
    void programchanged();
    // Runs `loaded` from statement `from`; reports how it ended, and takes the program and the
    // command (AUTO, EDIT, SYSTEM) a program line ended the run with.
    void runfrom(const loadedprogram& loaded, int from);
    // The program a run put in memory in place of the one it began with, as the lines.
    void takeprogram();
    void run(const ansistring& arguments);
    void list(const ansistring& arguments);
    void remove(const ansistring& arguments);
    void renum(const ansistring& arguments);
    // True when AUTO starts, when EDIT offers its line.
    bool startauto(const ansistring& arguments);
    bool edit(const ansistring& arguments);
    void newprogram();
    // The file commands (directfiles.cpp): SAVE, LOAD, MERGE, FILES.
    void save(const ansistring& arguments);
    bool load(const ansistring& arguments, bool merge);
    bool readprogram(const std::string& path, bool merge);
    void files(const ansistring& arguments);
};

} // namespace zov::basic
