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
#include "settings/profile.h"
#include "settings/texts.h"
#include "speech/speaking.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>

namespace zov {
namespace {

// A message of the interpreter (UTF-8) said while its error box shows.
void sayerror(const std::exception& failure) {
    speaknowait(utf8toansi(failure.what()));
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
    connect(builtinsubmenu, &QAction::triggered, this,
            [this] { guarded([this] { choosebuiltin(); }); });
    window.builtinprogram = [this] { runchosen(); };
    QCoreApplication::instance()->installEventFilter(this);
}

void programchoice::FormCreate() {
    opensubmenu->setText(qtext(text(textid::openprogramitem)));
    builtinsubmenu->setText(qtext(text(textid::builtinprogramitem)));
    basetitle_ = window_.windowTitle();
    path_.clear();
    const ansistring remembered = readstring("program", "file", {});
    if (!remembered.empty()) {
        try {
            choose(qtext(remembered));
        } catch (...) {
            showtitle();
            throw;
        }
    }
    showtitle();
}

void programchoice::choose(const QString& path) {
    const std::string file = path.toStdString();
    try {
        basic::loadprogramfile(file);
    } catch (const std::exception& failure) {
        sayerror(failure);
        throw;
    }
    path_ = file;
    writestring("program", "file", ansitext(path));
    showtitle();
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
    const std::optional<QString> answer = dialog->ask();
    dialog->setWindowTitle(title);
    if (!answer || answer->trimmed().isEmpty())
        return;
    choose(answer->trimmed());
}

void programchoice::showtitle() {
    window_.setWindowTitle(path_.empty() ? basetitle_
                                         : QFileInfo(QString::fromStdString(path_)).fileName() +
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
        loaded = basic::loadprogramfile(path_);
    } catch (const std::exception& failure) {
        sayerror(failure);
        throw;
    }
    basic::runoptions options;
    options.input = [](const ansistring&, ansistring& answer) {
        TForm2* dialog = TForm2::instance();
        if (!dialog)
            return false;
        const std::optional<QString> given = dialog->ask();
        if (!given)
            return false;
        answer = ansitext(*given);
        return true;
    };
    opensubmenu->setEnabled(false);
    builtinsubmenu->setEnabled(false);
    runningbasic_ = true;
    const auto ended = [this] {
        runningbasic_ = false;
        opensubmenu->setEnabled(true);
        builtinsubmenu->setEnabled(true);
    };
    try {
        basic::runprogram(*loaded, options);
    } catch (const basic::basicerror& failure) {
        ended();
        printstring(utf8toansi(failure.what()), 0);
        return;
    } catch (...) {
        ended();
        throw;
    }
    ended();
}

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
