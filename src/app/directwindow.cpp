#include "app/directwindow.h"

#include "input/inputdialog.h"
#include "input/keystate.h"
#include "qt/errorbox.h"
#include "qt/qtext.h"
#include "qt/qtkeys.h"
#include "runtime/host.h"
#include "settings/texts.h"
#include "speech/speaking.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QWindow>
#include <utility>

namespace zov {
namespace {

basic::directhost windowhost(programchoice& choice) {
    basic::directhost host;
    host.input = [&choice](const ansistring&, ansistring& answer) {
        return choice.inputanswer(answer);
    };
    return host;
}

bool ismodifier(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

// The top-level window that a key event for `receiver` goes to: the receiver's window, or the
// widget window a window system's window shows.
const QWidget* windowof(const QObject* receiver) {
    if (const auto* widget = qobject_cast<const QWidget*>(receiver))
        return widget->window();
    if (const auto* shown = qobject_cast<const QWindow*>(receiver))
        for (const QWidget* window : QApplication::topLevelWidgets())
            if (window->windowHandle() == shown)
                return window;
    return nullptr;
}

} // namespace

// While the dialog shows for a line, the main window takes no clicks (a menu chosen with the mouse
// would start a run under it), and when it gets the keyboard (a message box over it closed) it
// gives it back to the dialog.
class directwindow::ownerguard final : public QObject {
  public:
    explicit ownerguard(directwindow& owner) : owner_(owner) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ownerguard() override { QCoreApplication::instance()->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!owner_.lineshown_ || !watched->isWidgetType() ||
            static_cast<QWidget*>(watched)->window() != &owner_.window_)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        case QEvent::WindowActivate:
            QMetaObject::invokeMethod(
                owner_.dialog_,
                [dialog = owner_.dialog_] {
                    if (dialog->isVisible())
                        dialog->activateWindow();
                },
                Qt::QueuedConnection);
            return false;
        default:
            return false;
        }
    }

  private:
    directwindow& owner_;
};

directwindow::directwindow(TForm1& window, programchoice& choice, keytap& tap)
    : QObject(&window), window_(window), choice_(choice), tap_(tap), session_(windowhost(choice)),
      dialog_(TForm2::instance()) {
    window.typedatready = [this](const ansistring& key) { return typed(key); };
    tap.taken = [this](QObject* receiver, QKeyEvent& event) { return keytaken(receiver, event); };
    window.typedahead = [this](std::vector<std::unique_ptr<QKeyEvent>> keys) {
        typedahead(std::move(keys));
    };
    window.asksbeforeclose = [this] { return session_.changed(); };
    window.mayclose = [this] { return mayleave(); };
    choice.openinto = [this](const QString& path) {
        const std::string file = QFile::encodeName(path).toStdString();
        bool opened = false;
        chosenread_ = true;
        window_.runline([&] { opened = session_.openfile(file); });
        // As a program chosen before the direct mode was, it is the next start's choice too.
        if (opened)
            choice_.remember(file);
        choice_.showtitle();
    };
    choice.leavesession = [this] {
        if (!mayleave())
            return false;
        session_.clearprogram();
        choice_.showtitle();
        return true;
    };
    choice.sessionname = [this] { return titlename(); };
    builtinbefore_ = window.builtinprogram;
    window.builtinprogram = [this, chosen = builtinbefore_] {
        if (session_.program().empty()) {
            chosen();
            return;
        }
        choice_.runbasic([this] { session_.runprogram(); });
        choice_.showtitle();
    };
    if (dialog_) {
        choice.askdialog = [this] { return askunblocked(); };
        QLineEdit* edit = dialog_->inputedit;
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::selectionChanged, this, [this, edit] {
            if (keepoffer_ && edit->hasSelectedText())
                edit->setCursorPosition(static_cast<int>(edit->text().size()));
        });
        guard_ = std::make_unique<ownerguard>(*this);
    }
}

directwindow::~directwindow() {
    // The window and the choice may outlive this: none of their hooks may call it then.
    tap_.taken = {};
    choice_.askdialog = {};
    choice_.openinto = {};
    choice_.leavesession = {};
    choice_.sessionname = {};
    window_.typedatready = {};
    window_.typedahead = {};
    window_.asksbeforeclose = {};
    window_.mayclose = {};
    window_.builtinprogram = builtinbefore_;
}

bool directwindow::typed(const ansistring& key) {
    if (!dialog_)
        return false;
    opener_ += key;
    if (!opening_) {
        opening_ = true;
        asklater();
    }
    return true;
}

void directwindow::asklater() {
    // Never inside a hold of input (the echo of a key, a pause): the dialog would get no keys.
    auto ask = [this] { guarded([this] { asklines(); }); };
    if (window_.whenfree)
        window_.whenfree(std::move(ask));
    else
        QMetaObject::invokeMethod(this, std::move(ask), Qt::QueuedConnection);
}

bool directwindow::keytaken(QObject* receiver, QKeyEvent& event) {
    if (!dialog_ || isclosekey(event) || isbreakkey(event))
        return false;
    const QWidget* window = windowof(receiver);
    const bool todialog = window == dialog_;
    if (!todialog && window != &window_)
        return false;
    const QEvent::Type type = event.type();
    if (todialog && dialog_->isVisible()) {
        // The dialog asks for something else (an INPUT, a file name): its keys are its own.
        if (!lineshown_)
            return false;
    } else if (!asked_ && (!opening_ || window_.running())) {
        // The window system sends keys to the dialog for a moment after it has closed: they go
        // where the main window's keys go now (the program that runs, a new line).
        if (!todialog || type == QEvent::ShortcutOverride)
            return false;
        const std::unique_ptr<QKeyEvent> copy = keycopy(event);
        tap_.send(window_.printmemo, *copy);
        return true;
    }
    // A key for the line: no shortcut of a window; queued, and handed to the dialog in order. The
    // release of the key that opened the line goes there too: handled by the main window late
    // (a hold of input can keep it), it would empty the key a program is about to read.
    event.accept();
    if (type != QEvent::ShortcutOverride)
        pending_.push_back(keycopy(event));
    return true;
}

void directwindow::handover() {
    if (handingover_)
        return;
    handingover_ = true;
    while (!pending_.empty() && lineshown_ && dialog_->isVisible()) {
        const std::unique_ptr<QKeyEvent> key = std::move(pending_.front());
        pending_.pop_front();
        if (key->type() == QEvent::KeyPress)
            dialogdown_.insert(virtualkeyof(*key));
        tap_.send(dialog_->inputedit, *key);
    }
    handingover_ = false;
}

void directwindow::handtorun() {
    dialogdown_.clear();
    const auto keys = std::exchange(pending_, {});
    for (const auto& key : keys)
        tap_.send(window_.printmemo, *key);
}

void directwindow::typedahead(std::vector<std::unique_ptr<QKeyEvent>> keys) {
    for (auto& key : keys)
        pending_.push_back(std::move(key));
    if (opening_ || !startsline())
        return;
    opening_ = true;
    asklater();
}

bool directwindow::startsline() {
    for (const auto& key : pending_)
        if (key->type() == QEvent::KeyPress && !ismodifier(key->key()))
            return true;
    dropkeys();
    return false;
}

void directwindow::dropkeys() {
    // Only releases and modifiers: what they change is the key state.
    for (const auto& key : std::exchange(pending_, {}))
        setkeydown(virtualkeyof(*key), key->type() == QEvent::KeyPress);
}

void directwindow::asklines() {
    if (!dialog_ || asking_)
        return;
    asking_ = true;
    struct askingscope {
        directwindow& window;
        ~askingscope() {
            window.asking_ = false;
            window.opening_ = false;
            window.lineshown_ = false;
            window.keepoffer_ = false;
            window.dialogdown_.clear();
            window.opener_.clear();
            window.dropkeys();
        }
    } scope{*this};
    TForm2& dialog = *dialog_;
    const QString title = dialog.windowTitle();
    QString offered;
    for (;;) {
        const QString number = qtext(session_.autooffer());
        dialog.setWindowTitle(number.isEmpty() ? title : number.trimmed());
        const ansistring opener = std::exchange(opener_, {});
        offered += qtext(opener);
        dialog.inputedit->setText(offered);
        dialog.inputedit->setCursorPosition(static_cast<int>(offered.size()));
        keepoffer_ = true;
        if (!opener.empty()) {
            // The dialog says every key typed in it; the one that opened it, as it opens. Keys
            // typed meanwhile wait for it, as they do in the dialog.
            const inputhold order;
            speakchar(opener.substr(0, 1));
        }
        const std::optional<QString> answer = dialog.askmodeless([this] {
            lineshown_ = true;
            handover();
        });
        lineshown_ = false;
        keepoffer_ = false;
        dialogdown_.clear();
        dialog.setWindowTitle(title);
        dialog.inputedit->clear();
        if (!answer) {
            // Escape drops the line; during AUTO it ends the numbering as Ctrl+C does.
            if (!session_.autooffer().empty())
                window_.runline([this] { session_.interrupt(); });
            if (!startsline())
                return;
            offered.clear();
            continue;
        }
        enter(ansitext(*answer));
        if (session_.ended()) {
            window_.exitsubmenuClick();
            return;
        }
        offered = qtext(session_.editoffer());
        if (offered.isEmpty() && session_.autooffer().empty() && !startsline())
            return;
    }
}

bool directwindow::eventFilter(QObject* watched, QEvent* event) {
    if (!dialog_ || watched != dialog_->inputedit)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // The keyboard came from the main window, which marks every key up as it leaves it: the
        // keys pressed there for the line are down still, and their releases come here.
        if (lineshown_)
            for (const int key : dialogdown_)
                setkeydown(key, true);
        break;
    case QEvent::KeyPress:
        keepoffer_ = false;
        break;
    case QEvent::KeyRelease:
        dialogdown_.erase(virtualkeyof(static_cast<const QKeyEvent&>(*event)));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

std::optional<QString> directwindow::askunblocked() {
    // The keys typed ahead that a running program has not read begin the answer, as GW-BASIC's
    // keyboard buffer gives them to INPUT; every key that comes while the dialog opens or shows
    // goes there behind them, in its order.
    for (auto& key : window_.takeunreadkeys())
        pending_.push_back(std::move(key));
    struct askingscope {
        directwindow& window;
        const bool outerline = window.lineshown_;
        ~askingscope() {
            window.asked_ = false;
            window.lineshown_ = outerline;
            window.dialogdown_.clear();
            // The keys typed after the answer's Enter go where the main window's keys go now:
            // to the program that runs, or at "ready" to a new line.
            if (window.window_.running())
                window.handtorun();
            else if (!window.opening_ && window.startsline()) {
                window.opening_ = true;
                window.asklater();
            }
        }
    } scope{*this};
    asked_ = true;
    dialog_->inputedit->clear();
    return dialog_->askmodeless([this] {
        lineshown_ = true;
        handover();
    });
}

void directwindow::enter(const ansistring& line) {
    choice_.runbasic([&] {
        window_.runline([&] {
            // The keys typed after Enter are the run's: its program may read them.
            handtorun();
            if (!chosenread_) {
                chosenread_ = true;
                if (session_.program().empty() && !choice_.chosenfile().empty())
                    session_.openfile(choice_.chosenfile());
            }
            session_.enterline(line);
        });
    });
    choice_.showtitle();
}

bool directwindow::mayleave() {
    if (!session_.changed())
        return true;
    // Over the window that has the keyboard (the dialog, when a line or an INPUT is being
    // typed), so that the keyboard goes back there when the question closes.
    QWidget* over = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(),
                    qtext(text(textid::saveprogramquestion)) + QLatin1Char('?'),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    over ? over : &window_);
    box.setDefaultButton(QMessageBox::Yes);
    // The keys typed after the answer go on to the window beneath, none lost on the way.
    connect(&box, &QMessageBox::buttonClicked, &box, [&box] { handkeyboardback(&box); });
    const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
    if (answer == QMessageBox::Cancel)
        return false;
    return answer == QMessageBox::No || save();
}

bool directwindow::save() {
    std::string path = session_.filename();
    if (path.empty()) {
        // The name is asked in the input dialog; while it asks for something else already (a
        // line being typed, a running program's INPUT), in another one over it.
        std::unique_ptr<TForm2> made;
        TForm2* dialog = dialog_;
        if (!dialog || dialog->isVisible()) {
            made = std::make_unique<TForm2>(&window_);
            made->FormCreate();
            if (dialog)
                made->endrequested = dialog->endrequested;
            dialog = made.get();
        }
        const QString title = dialog->windowTitle();
        dialog->setWindowTitle(qtext(text(textid::programfilenametitle)));
        dialog->inputedit->clear();
        const std::optional<QString> answer = dialog->ask();
        dialog->setWindowTitle(title);
        dialog->inputedit->clear();
        if (!answer || answer->trimmed().isEmpty())
            return false;
        path = QFile::encodeName(answer->trimmed()).toStdString();
    }
    bool saved = false;
    // In the middle of a run (the question came during one) the file is written as it stands.
    if (window_.running())
        saved = session_.savefile(path);
    else
        window_.runline([&] { saved = session_.savefile(path); });
    choice_.showtitle();
    return saved;
}

QString directwindow::titlename() const {
    if (session_.filename().empty())
        return session_.changed() ? QStringLiteral("*") : QString();
    const QString name = QFileInfo(QFile::decodeName(session_.filename().c_str())).fileName();
    return session_.changed() ? name + QLatin1Char('*') : name;
}

} // namespace zov
