#include "app/mainwindow.h"

#include "braille/braillescreen.h"
#include "input/brailletable.h"
#include "input/chords.h"
#include "input/keyfile.h"
#include "input/keystate.h"
#include "input/mainkeys.h"
#include "program/zovprog.h"
#include "qt/accessibleterminal.h"
#include "qt/errorbox.h"
#include "qt/qtext.h"
#include "qt/qtkeys.h"
#include "review/virtualscreen.h"
#include "runtime/host.h"
#include "runtime/memory.h"
#include "runtime/print.h"
#include "runtime/screen.h"
#include "runtime/services.h"
#include "settings/locations.h"
#include "settings/profile.h"
#include "settings/settings.h"
#include "settings/texts.h"
#include "speech/speaking.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMenuBar>
#include <QMessageBox>
#include <QTextBlock>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zov {

std::ifstream datafile;

// Alt+F4 ends the process from wherever it goes in the main window, the menu bar included, and
// at the first sight of it: the shortcut check that Qt makes before anyone, the screen reader's
// bridge or the menu bar's Alt handling, sees the key press.
class closekeywatch final : public QObject {
  public:
    explicit closekeywatch(TForm1& window) : QObject(&window), window_(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride &&
            isclosekey(static_cast<const QKeyEvent&>(*event)) && inwindow(watched))
            window_.endrequested();
        return false;
    }

  private:
    bool inwindow(QObject* watched) const {
        if (watched == window_.windowHandle())
            return true;
        for (auto* widget = qobject_cast<QWidget*>(watched); widget;
             widget = widget->parentWidget())
            if (widget == &window_)
                return true;
        return false;
    }

    TForm1& window_;
};

// "/opt/game.v2.bin" gives the file name "game.v2.bin", of which the part before the first dot,
// "game", is kept. A name that begins with a dot leaves that part empty, so the title then starts
// with " - ".
QString windowtitlefor(const QString& executablepath) {
    const QString name = QFileInfo(executablepath).fileName();
    return name.section(QLatin1Char('.'), 0, 0) + QStringLiteral(" - ") +
           qtext(text(textid::programtitle));
}

TForm1::TForm1(const QString& executablepath)
    : builtinprogram(zovprog), executablepath_(executablepath) {
    printmemo = new QPlainTextEdit(this);
    makeaccessibleterminal(printmemo);
    printmemo->setReadOnly(true);
    printmemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    printmemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    printmemo->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    setCentralWidget(printmemo);

    Programmenu = menuBar()->addMenu(QString());
    Startsubmenu = Programmenu->addAction(QString());
    Startsubmenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    exitsubmenu = Programmenu->addAction(QString());
    settingsmenu = menuBar()->addMenu(QString());
    braillekeyboarditem = settingsmenu->addAction(QString());
    braillekeyboarditem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    braillekeyboarditem->setCheckable(true);
    soundssubmenu = settingsmenu->addAction(QString());
    soundssubmenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    Voicesubmenu = settingsmenu->addAction(QString());
    Voicesubmenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    Voicesubmenu->setEnabled(false);
    usesapi5submenu = settingsmenu->addAction(QString());
    usesapi5submenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    usesapi5submenu->setCheckable(true);
    environmentsubmenu = settingsmenu->addAction(QString());
    environmentsubmenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    screenreaderitem = settingsmenu->addAction(QString());
    screenreaderitem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    screenreaderitem->setCheckable(true);
    brailledisplayitem = settingsmenu->addAction(QString());
    brailledisplayitem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    brailledisplayitem->setCheckable(true);
    helpmenu = menuBar()->addMenu(QString());
    aboutsubmenu = helpmenu->addAction(QString());

    connect(Startsubmenu, &QAction::triggered, this,
            [this] { guarded([this] { StartsubmenuClick(); }); });
    connect(exitsubmenu, &QAction::triggered, this,
            [this] { guarded([this] { exitsubmenuClick(); }); });
    connect(braillekeyboarditem, &QAction::triggered, this,
            [this] { guarded([this] { braillekeyboarditemClick(); }); });
    connect(screenreaderitem, &QAction::triggered, this,
            [this] { guarded([this] { screenreaderitemClick(); }); });
    connect(brailledisplayitem, &QAction::triggered, this,
            [this] { guarded([this] { brailledisplayitemClick(); }); });

    printmemo->installEventFilter(this);
    setFocusProxy(printmemo);
    new closekeywatch(*this);

    setscreenobserver([this] { showscreen(); });

    // Room for 80 columns and 24 lines of the screen font.
    const QFontMetrics metrics(printmemo->font());
    resize(metrics.horizontalAdvance(QString(screencolumns + 4, QLatin1Char('M'))),
           metrics.lineSpacing() * (screenrows + 2) + menuBar()->sizeHint().height());
}

void TForm1::FormCreate() {
    // A settings file too large to read is said once, after the window is up.
    setsettingstoolargenotice([this] {
        // The queued call returns at once and the box opens when the event loop delivers it, so a
        // modal dialog does not interrupt the loading below.
        QMetaObject::invokeMethod(
            this,
            [this] {
                QMessageBox::warning(this, QApplication::applicationName(),
                                     qtext(text(textid::settingstoolarge)) + QLatin1Char(' ') +
                                         QString::fromStdString(settingsfilename));
            },
            Qt::QueuedConnection);
    });
    // The title, the captions and the key file's name below are all built with text(), so the
    // language comes first.
    loadlanguage();
    setWindowTitle(windowtitlefor(executablepath_));
    const auto caption = [](textid id, const char* suffix = "") {
        return qtext(text(id) + suffix);
    };
    Programmenu->setTitle(caption(textid::programmenu));
    Startsubmenu->setText(caption(textid::startitem));
    exitsubmenu->setText(caption(textid::exititem));
    settingsmenu->setTitle(caption(textid::settingsmenu));
    Voicesubmenu->setText(caption(textid::voiceitem, "..."));
    usesapi5submenu->setText(caption(textid::usesapi5item));
    environmentsubmenu->setText(caption(textid::environmentitem, "..."));
    soundssubmenu->setText(caption(textid::soundsitem, "..."));
    braillekeyboarditem->setText(caption(textid::braillekeyboarditem));
    screenreaderitem->setText(caption(textid::screenreaderitem));
    brailledisplayitem->setText(caption(textid::brailledisplayitem));
    helpmenu->setTitle(caption(textid::helpmenu));
    aboutsubmenu->setText(caption(textid::aboutitem));
    printmemo->setAccessibleName(caption(textid::screenname));

    blankscreen();

    // Starting values, set before the loading steps so that a step that fails leaves a defined
    // state behind.
    speechready = false;
    usesapi5 = false;
    programstarted = false;
    voiceallowed = false;
    soundsallowed = true;
    soundvolume = 0;
    braillekeys = false;

    resetsapi4();

    usesapi5submenu->setVisible(true);

    // The steps below each depend on a file of their own. A step that fails switches off only
    // what it loads (the settings keep their defaults, the memory image is not written back, the
    // sounds, the braille chords or the key echoes are missing); the steps after it still run,
    // and every failure is reported together at the end.
    std::vector<std::string> problems;
    // Only exceptions derived from std::exception are collected; anything else leaves FormCreate
    // at once.
    const auto step = [&problems](const std::function<void()>& load) {
        try {
            load();
        } catch (const std::exception& failure) {
            problems.emplace_back(failure.what());
        }
    };

    // The ticks travel through local copies, which are written back even when loadsettings fails.
    // setChecked does not emit triggered, so restoring a tick does not run its menu command.
    bool usesapi5checked = usesapi5submenu->isChecked();
    bool braillechecked = braillekeyboarditem->isChecked();
    step([&] { loadsettings(sapi4enumerator() != nullptr, usesapi5checked, braillechecked); });
    usesapi5submenu->setChecked(usesapi5checked);
    braillekeyboarditem->setChecked(braillechecked);
    loadoutputsettings();
    screenreaderitem->setChecked(screenreaderspeech);
    brailledisplayitem->setChecked(brailledisplayon);

    usesapi5 = usesapi5submenu->isChecked();
    speechready = usesapi5;
    Voicesubmenu->setEnabled(voiceallowed);
    // The same rule as at the end of setrunning: with voiceallowed true and this tick set, the
    // voice item ends up disabled.
    if (usesapi5submenu->isChecked())
        Voicesubmenu->setEnabled(false);

    clearramimage();
    step(loadramimage);

    // Calling an empty std::function would throw, so a window without sound skips the step. For
    // the step to run, opensound must be assigned between construction and FormCreate.
    if (opensound)
        step(opensound);

    // loadbrailletable takes no argument, so the file name is set first. A warning about the table
    // is shown immediately and does not count as a failed step; an exception joins the problems.
    brailletablename = datapath("czech.ebt");
    step([this] {
        loadbrailletable();
        if (!brailletablewarning.empty())
            QMessageBox::warning(this, QApplication::applicationName(),
                                 QString::fromStdString(brailletablewarning));
    });
    brlprefix.clear();
    keyfilename = datapath(text(textid::keyfilename) + ".eky");
    step(loadkeyfile);

    // Three failures a, b and c become three lines, with a break before b and before c only.
    // Raising comes last, so the window is fully set up even when this throws.
    if (!problems.empty()) {
        std::string report = problems.front();
        for (std::size_t i = 1; i < problems.size(); ++i)
            report += "\n" + problems[i];
        throw error(report);
    }
}

// Disabling Startsubmenu is what makes running() true, so it must stay in this list. Exit, the
// braille keyboard, the screen reader and the braille display items are not in it and remain
// usable during a run.
void TForm1::setrunning(bool isrunning) {
    for (QAction* item : {Startsubmenu, soundssubmenu, environmentsubmenu, Voicesubmenu,
                          usesapi5submenu, helpmenu->menuAction()})
        item->setEnabled(!isrunning);
    if (!isrunning) {
        // The voice dialog stays off while speech is not allowed or the speech service is used.
        Voicesubmenu->setEnabled(voiceallowed && !usesapi5submenu->isChecked());
    }
}

void TForm1::StartsubmenuClick() {
    setrunning(true);
    try {
        preparespeech();
        if (const std::string dataname = datapath("data.dta"); std::filesystem::exists(dataname)) {
            datafile.open(dataname);
            if (!datafile.is_open())
                throw error("Cannot open " + dataname);
        }
        programstarted = true;
        resetscreen();
        breakrequested = false; // a Ctrl+Break that came after the last run
        builtinprogram();
        printstring(text(textid::ready), 0);
    } catch (...) {
        datafile.close();
        datafile.clear();
        setrunning(false);
        throw;
    }
    datafile.close();
    datafile.clear();
    setrunning(false);
}

void TForm1::runline(const std::function<void()>& line) {
    setrunning(true);
    typedduringline_.clear();
    keyholder_ = -1;
    chordstart_ = -1;
    lineruns_ = true;
    const auto ended = [this] {
        lineruns_ = false;
        setrunning(false);
    };
    try {
        preparespeech();
        programstarted = true;
        breakrequested = false;
        line();
    } catch (...) {
        ended();
        typedduringline_.clear();
        throw;
    }
    ended();
    // The keys the program did not read begin the next line, as a keyboard buffer keeps them.
    std::vector<std::unique_ptr<QKeyEvent>> unread = takeunreadkeys();
    if (!unread.empty() && typedahead)
        typedahead(std::move(unread));
}

std::vector<std::unique_ptr<QKeyEvent>> TForm1::takeunreadkeys() {
    notekeyread();
    std::vector<std::unique_ptr<QKeyEvent>> unread;
    for (typedkey& typed : typedduringline_)
        if (typed.chord < 0 || !typedduringline_[static_cast<std::size_t>(typed.chord)].read)
            unread.push_back(std::move(typed.event));
    typedduringline_.clear();
    keyholder_ = -1;
    chordstart_ = -1;
    if (!unread.empty())
        keybuffer.clear();
    return unread;
}

void TForm1::notekeyread() {
    if (keyholder_ >= 0 && keybuffer.empty()) {
        typedkey& holder = typedduringline_[static_cast<std::size_t>(keyholder_)];
        typedduringline_[static_cast<std::size_t>(holder.chord)].read = true;
    }
    if (keybuffer.empty())
        keyholder_ = -1;
}

void TForm1::keyduringline(const QKeyEvent& event, bool pressed) {
    notekeyread();
    const int key = virtualkeyof(event);
    typedkey typed;
    typed.key = key;
    const int index = static_cast<int>(typedduringline_.size());
    if (pressed) {
        typed.press = index;
        typed.chord = index;
        if (braillekeys) {
            // A chord starts with a press while no other key is down.
            bool otherdown = false;
            for (int code = 0; code < 256 && !otherdown; ++code)
                otherdown = code != key && keydown(code);
            if (!otherdown || chordstart_ < 0)
                chordstart_ = index;
            typed.chord = chordstart_;
        }
    } else {
        for (int i = index - 1; i >= 0 && typed.press < 0; --i)
            if (typedduringline_[static_cast<std::size_t>(i)].key == key &&
                typedduringline_[static_cast<std::size_t>(i)].press == i)
                typed.press = i;
        if (typed.press >= 0)
            typed.chord = typedduringline_[static_cast<std::size_t>(typed.press)].chord;
    }
    typed.event = keycopy(event);
    typedduringline_.push_back(std::move(typed));
    const ansistring before = keybuffer;
    keyevent(event, pressed);
    if (keybuffer != before)
        keyholder_ =
            keybuffer.empty() ? -1 : typedduringline_[static_cast<std::size_t>(index)].press;
}

void TForm1::exitsubmenuClick() {
    guarded([] { saveramimage(); });
    if (!running()) {
        close();
        return;
    }
    endrequested();
}

// The menu has already flipped the tick when this runs; the command decides it from the old one.
// When its tones fail the mode stays as it was, and so must the tick.
void TForm1::braillekeyboarditemClick() {
    // If the item was unticked, the click has made isChecked() true, so the negation gives false,
    // the state before the click.
    const bool wasticked = !braillekeyboarditem->isChecked();
    try {
        braillekeyboarditem->setChecked(braillekeyboardtoggle(wasticked));
    } catch (...) {
        braillekeyboarditem->setChecked(braillekeys);
        throw;
    }
}

void TForm1::screenreaderitemClick() {
    // What is being said now is the last our own voice says.
    if (screenreaderitem->isChecked())
        stopspeech();
    // The flag changes after stopspeech, so speech is stopped under the old setting. Unticking
    // stops nothing.
    screenreaderspeech = screenreaderitem->isChecked();
    savescreenreadersetting();
}

void TForm1::brailledisplayitemClick() {
    // The display is switched before the setting is saved, so an exception while switching leaves
    // the saved setting untouched.
    setbrailledisplayon(brailledisplayitem->isChecked());
    savebrailledisplaysetting();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == printmemo && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        guarded([&] {
            // While a line runs, its keys are kept, and which of them the program reads.
            if (lineruns_ && !isbreakkey(key) && !isclosekey(key))
                keyduringline(key, type == QEvent::KeyPress);
            else
                keyevent(key, type == QEvent::KeyPress);
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

// The key handling expects what a held key sends on the system it was made for: repeated
// key-downs and characters, and one key-up at the real release.
void TForm1::keyevent(const QKeyEvent& event, bool pressed) {
    const int key = virtualkeyof(event);
    const unsigned shift = shiftof(event.modifiers());
    const auto timestamp = static_cast<unsigned long>(event.timestamp());
    const bool repeatofrelease = pressed && lastrelease_.undoable && key == lastrelease_.key &&
                                 timestamp != 0 && timestamp == lastrelease_.timestamp;
    lastrelease_.undoable = false;
    if (repeatofrelease) {
        keybuffer = lastrelease_.keybuffer;
        pendingchar = lastrelease_.pendingchar;
        brlchord = lastrelease_.brlchord;
    }
    if (!pressed) {
        if (event.isAutoRepeat())
            return;
        lastrelease_ = {true, key, timestamp, keybuffer, pendingchar, brlchord};
        setkeydown(key, false);
        FormKeyUp(key, shift);
        // A braille chord is read when its keys are released.
        if (braillekeys && typedready(keybuffer))
            keybuffer.clear();
        return;
    }
    setkeydown(key, true);
    switch (FormKeyDown(key, shift)) {
    case keyaction::endprocess:
        endrequested();
        return;
    case keyaction::showvirtualscreen:
        showvirtualscreen();
        break;
    case keyaction::none:
        break;
    }
    const QString typed = typedtext(event);
    if (!typed.isEmpty() && !(shift & altheld)) {
        FormKeyPress(ansitext(typed.left(1)).front());
        // A typed key is taken when pressed: the keys held with it may be released first.
        if (!braillekeys && typedready(pendingchar))
            pendingchar.clear();
    }
}

bool TForm1::printable(const ansistring& typed) {
    return typed.size() == 1 && static_cast<unsigned char>(typed[0]) >= 32 && typed[0] != '\x7F';
}

bool TForm1::typedready(const ansistring& typed) {
    return !running() && typedatready && printable(typed) && typedatready(typed);
}

// Ends the process without closing the window, so closeEvent does not run; the image is saved and
// the sound device freed by hand before _Exit.
void TForm1::endprocess() {
    guarded([] { saveramimage(); });
    if (closesound)
        closesound();
    std::_Exit(0);
}

void TForm1::endrequested() {
    if (!asksbeforeclose || !asksbeforeclose())
        endprocess();
    // The shortcut check and the key press both bring Alt+F4 here; the question is asked once,
    // after the key event, and never where input is held: a modal window would get no keys there.
    if (closeasked_)
        return;
    closeasked_ = true;
    auto ask = [this] {
        bool closing = true;
        guarded([&] { closing = !mayclose || mayclose(); });
        closeasked_ = false;
        if (closing)
            endprocess();
    };
    if (whenfree)
        whenfree(std::move(ask));
    else
        QMetaObject::invokeMethod(this, std::move(ask), Qt::QueuedConnection);
}

void TForm1::FormClose() {
    guarded([] { saveramimage(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
    // During a run the question, when there is one, waits for a moment where it can be asked.
    if (running() && asksbeforeclose && asksbeforeclose()) {
        event->ignore();
        endrequested();
        return;
    }
    if (!running() && mayclose) {
        bool closing = true;
        guarded([&] { closing = mayclose(); });
        if (!closing) {
            event->ignore();
            return;
        }
    }
    FormClose();
    event->accept();
    // A run that still waits inside this call cannot be unwound: end the process at once.
    if (running())
        std::_Exit(0);
}

// Called through the observer set in the constructor; the text control is refreshed first, then
// the braille display.
void TForm1::showscreen() {
    // A screen reader hears each printed text; the caret stands at its end.
    showscreenlines(printmemo);
    brailleshowscreen();
}

} // namespace zov
