#include "app/programchoice.h"

#include "basic/basic.h"
#include "basic/basictexts.h"
#include "input/inputdialog.h"
#include "program/zovprog.h"
#include "qt/errorbox.h"
#include "qt/qtext.h"
#include "qt/qtkeys.h"
#include "runtime/cp1250.h"
#include "runtime/print.h"
#include "runtime/regularfile.h"
#include "settings/filemessages.h"
#include "settings/pathvalue.h"
#include "settings/profile.h"
#include "settings/texts.h"
#include "speech/speaking.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <filesystem>

namespace zov {
namespace {

// A message of the interpreter (UTF-8) said while its error box shows.
void sayerror(const std::exception& failure) {
    speaknowait(utf8toansi(failure.what()));
}

// A file that cannot be read as a program: not there, not a regular file, or not readable.
class unreadablefile : public error {
  public:
    using error::error;
};

// The program in the file at `path`, read without blocking: a pipe, a device or a folder is
// refused with unreadablefile naming the cause, as is a file that cannot be read.
basic::loadedprogram loadregularprogram(const std::string& path) {
    filereading reading = readregularfile(path, basic::maxsourcebytes + 1);
    if (reading.fault != filefault::none)
        throw unreadablefile(readfailuremessage(reading, path));
    return basic::loadprogram(reading.bytes);
}

// The path from the root, as the user's folder gives it now: later starts may run elsewhere.
std::string absolutepath(const std::string& path) {
    std::error_code failure;
    const std::filesystem::path absolute = std::filesystem::absolute(path, failure);
    return failure ? path : absolute.lexically_normal().string();
}

} // namespace

programchoice::programchoice(TForm1& window) : QObject(&window), window_(window) {
    opensubmenu = new QAction(&window);
    opensubmenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    builtinsubmenu = new QAction(&window);
    window.Programmenu->insertAction(window.Startsubmenu, opensubmenu);
    window.Programmenu->insertAction(window.Startsubmenu, builtinsubmenu);
    connect(opensubmenu, &QAction::triggered, this,
            [this] { guarded([this] { opensubmenuClick(); }); });
    connect(builtinsubmenu, &QAction::triggered, this, [this] {
        guarded([this] {
            if (!leavesession || leavesession())
                choosebuiltin();
        });
    });
    window.builtinprogram = [this] { runchosen(); };
    QCoreApplication::instance()->installEventFilter(this);
}

void programchoice::FormCreate() {
    opensubmenu->setText(qtext(text(textid::openprogramitem)));
    builtinsubmenu->setText(qtext(text(textid::builtinprogramitem)));
    basetitle_ = window_.windowTitle();
    path_.clear();
    const std::string remembered = pathfromvalue(readstring("program", "file", {}));
    if (!remembered.empty()) {
        try {
            choosefile(remembered);
        } catch (const unreadablefile& failure) {
            forgetunreadable(failure);
        } catch (...) {
            showtitle();
            throw;
        }
    }
    showtitle();
}

void programchoice::choose(const QString& path) {
    choosefile(QFile::encodeName(path).toStdString());
}

void programchoice::choosefile(const std::string& path) {
    const std::string file = absolutepath(path);
    try {
        loadregularprogram(file);
    } catch (const std::exception& failure) {
        sayerror(failure);
        throw;
    }
    remember(file);
}

void programchoice::remember(const std::string& path) {
    path_ = absolutepath(path);
    writestring("program", "file", pathvalue(path_));
    showtitle();
}

void programchoice::forgetunreadable(const std::exception& failure) {
    showtitle();
    // Kept, it would bring the same error at every start.
    if (!readstring("program", "file", {}).empty())
        choosebuiltin();
    throw error(failure.what());
}

void programchoice::choosebuiltin() {
    path_.clear();
    writestring("program", "file", {});
    showtitle();
}

void programchoice::opensubmenuClick() {
    TForm2* dialog = TForm2::instance();
    if (!dialog)
        return;
    const QString title = dialog->windowTitle();
    dialog->setWindowTitle(qtext(text(textid::programfilenametitle)));
    const std::optional<QString> answer = askdialog ? askdialog() : dialog->ask();
    dialog->setWindowTitle(title);
    if (!answer || answer->trimmed().isEmpty())
        return;
    if (openinto)
        openinto(answer->trimmed());
    else
        choose(answer->trimmed());
}

void programchoice::showtitle() {
    if (const QString name = sessionname ? sessionname() : QString(); !name.isEmpty()) {
        window_.setWindowTitle(name + QStringLiteral(" - ") + basetitle_);
        return;
    }
    window_.setWindowTitle(path_.empty() ? basetitle_
                                         : QFileInfo(QFile::decodeName(path_.c_str())).fileName() +
                                               QStringLiteral(" - ") + basetitle_);
}

// Start: the built-in game, or the chosen file read again (it may have been edited since) and run.
// A run error is written on the screen and spoken like any printed text, and the terminal is
// ready again; a load error goes to the error box.
void programchoice::runchosen() {
    if (path_.empty()) {
        zovprog();
        return;
    }
    basic::loadedprogram loaded;
    try {
        loaded = loadregularprogram(path_);
    } catch (const unreadablefile& failure) {
        sayerror(failure);
        forgetunreadable(failure);
    } catch (const std::exception& failure) {
        sayerror(failure);
        throw;
    }
    basic::runoptions options;
    options.input = [this](const ansistring&, ansistring& answer) { return inputanswer(answer); };
    try {
        runbasic([&] { basic::runprogram(*loaded, options); });
    } catch (const basic::basicerror& failure) {
        printstring(utf8toansi(failure.what()), 0);
    }
}

void programchoice::runbasic(const std::function<void()>& run) {
    opensubmenu->setEnabled(false);
    builtinsubmenu->setEnabled(false);
    runningbasic_ = true;
    const auto ended = [this] {
        runningbasic_ = false;
        opensubmenu->setEnabled(true);
        builtinsubmenu->setEnabled(true);
    };
    try {
        run();
    } catch (...) {
        ended();
        throw;
    }
    ended();
}

bool programchoice::inputanswer(ansistring& answer) {
    TForm2* dialog = TForm2::instance();
    if (!dialog)
        return false;
    const std::optional<QString> given = askdialog ? askdialog() : dialog->ask();
    if (!given)
        return false;
    answer = ansitext(*given);
    return true;
}

// For "zov --speech-log log.txt game.bas" the option also skips "log.txt", and "game.bas" is
// returned. When --speech-log comes last, the index passes the end and the result is empty.
QString programargument(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("--speech-log")) {
            ++i;
            continue;
        }
        if (!arguments[i].startsWith(QStringLiteral("--")))
            return arguments[i];
    }
    return {};
}

// Ctrl+Break asks the running BASIC program to stop; an INPUT waiting for its answer gives up.
// Outside such a run the key does nothing here, so no later pause is cut short.
bool programchoice::eventFilter(QObject* watched, QEvent* event) {
    if (runningbasic_ && event->type() == QEvent::KeyPress &&
        isbreakkey(static_cast<const QKeyEvent&>(*event))) {
        basic::breakrequested = true;
        TForm2* dialog = TForm2::instance();
        if (dialog && dialog->isVisible())
            dialog->reject();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zov
