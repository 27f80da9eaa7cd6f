#include "app/directwindow.h"

#include "input/inputdialog.h"
#include "qt/errorbox.h"
#include "qt/qtext.h"
#include "settings/texts.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

namespace zov {
namespace {

basic::directhost windowhost() {
    basic::directhost host;
    host.input = dialoganswer;
    return host;
}

} // namespace

directwindow::directwindow(TForm1& window, programchoice& choice)
    : QObject(&window), window_(window), choice_(choice), session_(windowhost()) {
    window.typedatready = [this](const ansistring& key) { return typed(key); };
    window.asksbeforeclose = [this] { return session_.changed(); };
    window.mayclose = [this] { return mayleave(); };
    choice.openinto = [this](const QString& path) {
        const std::string file = QFile::encodeName(path).toStdString();
        bool opened = false;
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
    const auto chosen = window.builtinprogram;
    window.builtinprogram = [this, chosen] {
        if (session_.program().empty()) {
            chosen();
            return;
        }
        choice_.runbasic([this] { session_.runprogram(); });
        choice_.showtitle();
    };
}

bool directwindow::typed(const ansistring& key) {
    typedahead_ += key;
    // While a line is asked for, keys wait for the next one (the dialog is not opened twice).
    if (!opening_ && !asking_) {
        opening_ = true;
        QMetaObject::invokeMethod(this, [this] { guarded([this] { asklines(); }); },
                                  Qt::QueuedConnection);
    }
    return true;
}

void directwindow::asklines() {
    TForm2* dialog = TForm2::instance();
    if (!dialog || asking_) {
        opening_ = false;
        typedahead_.clear();
        return;
    }
    asking_ = true;
    struct askingscope {
        bool& asking;
        ~askingscope() { asking = false; }
    } scope{asking_};
    const QString title = dialog->windowTitle();
    QString offered;
    for (;;) {
        const QString number = qtext(session_.autooffer());
        dialog->setWindowTitle(number.isEmpty() ? title : number.trimmed());
        // Keys typed while the dialog was on its way follow what is offered, in order.
        offered += qtext(typedahead_);
        typedahead_.clear();
        watchdialog(*dialog);
        dialog->inputedit->setText(offered);
        dialog->inputedit->setCursorPosition(static_cast<int>(offered.size()));
        opening_ = false;
        keepoffer_ = true;
        const std::optional<QString> answer = dialog->ask();
        keepoffer_ = false;
        dialog->setWindowTitle(title);
        dialog->inputedit->clear();
        if (!answer) {
            // Escape drops the line; during AUTO it ends the numbering as Ctrl+C does.
            if (!session_.autooffer().empty())
                window_.runline([this] { session_.interrupt(); });
            if (typedahead_.empty())
                return;
            offered.clear();
            opening_ = true;
            continue;
        }
        enter(ansitext(*answer));
        if (session_.ended()) {
            window_.exitsubmenuClick();
            return;
        }
        offered = qtext(session_.editoffer());
        // Keys typed while the line ran begin the next one.
        if (offered.isEmpty() && session_.autooffer().empty() && typedahead_.empty())
            return;
        opening_ = true;
    }
}

void directwindow::watchdialog(TForm2& dialog) {
    if (watchingdialog_)
        return;
    watchingdialog_ = true;
    QLineEdit* edit = dialog.inputedit;
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::selectionChanged, this, [this, edit] {
        if (keepoffer_ && edit->hasSelectedText())
            edit->setCursorPosition(static_cast<int>(edit->text().size()));
    });
}

bool directwindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress)
        keepoffer_ = false;
    return QObject::eventFilter(watched, event);
}

void directwindow::enter(const ansistring& line) {
    choice_.runbasic([&] { window_.runline([&] { session_.enterline(line); }); });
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
        TForm2* dialog = TForm2::instance();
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
