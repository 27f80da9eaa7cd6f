// interpret: the talking text terminal.
#include "app/commandline.h"
#include "app/engines.h"
#include "app/mainwindow.h"
#include "app/programchoice.h"
#include "app/startuptime.h"
#include "basic/console.h"
#include "braille/braillescreen.h"
#include "braille/brlapi/brlapidisplay.h"
#include "input/inputdialog.h"
#include "qt/errorbox.h"
#include "qt/qteventloop.h"
#include "review/virtualscreen.h"
#include "runtime/print.h"
#include "settings/aboutbox.h"
#include "settings/languagedialog.h"
#include "settings/locations.h"
#include "sound/sounddialog.h"
#include "speech/speaking.h"
#include "speech/speechlog.h"
#include "speech/voicedialog.h"

#include <QLocale>
#include <QWindow>
#include <csignal>
#include <iostream>
#include <string_view>

namespace {

// A run without a window, with the engines asked for.
int runconsole(const zov::consolerequest& request) {
    // Opened before the engines, so that the voice event logged by startconsolespeech finds the
    // log ready. A log that fails costs only a line on standard error; the program still runs.
    if (!request.speechlog.empty()) {
        try {
            zov::refusesystemfolder(request.speechlog);
            zov::startspeechlogfile(request.speechlog);
        } catch (const std::exception& failure) {
            std::cerr << "interpret: no speech log: " << failure.what() << '\n';
        }
    }
    // Only functions are handed over here; nothing is opened yet. An engine that was not asked for
    // stays unset, while release is given regardless, since closesounddevice copes with a device
    // that was never opened.
    zov::basic::consoleengines engines;
    if (request.sound)
        engines.opensound = zov::openconsolesound;
    if (request.speech)
        engines.startspeech = zov::startconsolespeech;
    engines.release = zov::releaseconsoleengines;
    return zov::basic::runconsole(request.program, engines);
}

// Connects a menu item to a command; an error that escapes the command goes to the error box.
template <typename Command> void onchosen(QAction* item, Command command) {
    // The command is copied into the connection, but the references it captured still point at
    // locals of main, which outlive the exec call. With item as the context, the connection ends
    // when the item is destroyed.
    QObject::connect(item, &QAction::triggered, item, [command] { zov::guarded(command); });
}

} // namespace

int main(int argc, char* argv[]) {
    // Help comes before the check of the request: "--speech --help" prints the help and exits with
    // 0, though --speech alone is refused with status 2.
    if (const auto status = zov::answerhelporversion(argc, argv, std::cout))
        return *status;
    if (const zov::consolerequest request = zov::readconsolerequest(argc, argv);
        !request.refusal.empty()) {
        std::cerr << "interpret: " << request.refusal << "\n"
                  << "Try 'interpret --help' for more information.\n";
        return 2;
    } else if (request.console) {
        return runconsole(request);
    }
    // A speech service that dies while a text is being sent to it must cost the text, not the
    // program: its socket's write then fails with an error instead of raising SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    // Ahead of the application object, so that the sound device and the speech connection open on
    // their threads while Qt and the windows are built.
    zov::startengines();
    zov::zovapplication application(argc, argv);
    zov::qteventloop eventloop;
    zov::setloop(&eventloop);
    zov::decimalseparator = QLocale::system().decimalPoint().at(0).toLatin1();
    const QString executable = QCoreApplication::applicationFilePath();
    zov::setlocations(executable.toStdString());
    const QStringList arguments = QCoreApplication::arguments();
    // A --speech-log without a file is ignored. If refusesystemfolder throws, the log is not
    // started, the error box is shown and the start goes on.
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--speech-log"));
        at >= 0 && at + 1 < arguments.size())
        zov::guarded([&] {
            zov::refusesystemfolder(arguments[at + 1].toStdString());
            zov::startspeechlogfile(arguments[at + 1].toStdString());
        });
    zov::setupspeech();

    // The windows, each made once, the main window first.
    zov::TForm1 form1(executable);
    form1.opensound = zov::opensounddevice;
    form1.closesound = zov::closesounddevice;
    // Each creation step has its own guard: one that throws shows its error, and the windows after
    // it are still made.
    zov::guarded([&] { form1.FormCreate(); });
    zov::TForm2 form2(&form1);
    zov::guarded([&] { form2.FormCreate(); });
    zov::TForm3 form3(&form1);
    zov::guarded([&] { form3.FormCreate(); });
    zov::TForm4 form4(&form1);
    zov::guarded([&] { form4.FormCreate(); });
    zov::TForm5 form5(&form1);
    zov::guarded([&] { form5.FormCreate(); });
    zov::TForm6 form6(&form1);
    zov::guarded([&] { form6.FormCreate(); });
    zov::TAboutbox aboutbox(&form1);
    zov::guarded([&] { aboutbox.FormCreate(); });
    zov::programchoice choice(form1);
    zov::guarded([&] { choice.FormCreate(); });
    if (const QString file = zov::programargument(arguments); !file.isEmpty())
        zov::guarded([&] { choice.choose(file); });

    // form4 is declared before form5 and so outlives it, which keeps the captured reference valid
    // for as long as form5 can call this.
    form5.enablevoice = [&] { form4.enablevoice(form5.voicecheckbox); };
    onchosen(form1.soundssubmenu, [&] { form5.soundssubmenuClick(form1.Voicesubmenu); });
    onchosen(form1.Voicesubmenu, [&] { form4.VoicesubmenuClick(); });
    onchosen(form1.usesapi5submenu,
             [&] { form4.usesapi5submenuClick(form1.usesapi5submenu, form1.Voicesubmenu); });
    onchosen(form1.environmentsubmenu, [&] { form3.environmentsubmenuClick(); });
    onchosen(form1.aboutsubmenu, [&] { aboutbox.aboutsubmenuClick(); });

    // The braille display is the terminal's while one of its windows has the keyboard.
    QObject::connect(&application, &QGuiApplication::focusWindowChanged,
                     [](QWindow* window) { zov::braillefocus(window != nullptr); });
    zov::setbrailledisplay(std::make_unique<zov::brlapidisplay>());

    // Set up before show, so that the first paint cannot be missed.
    reportwhenshown(form1);
    form1.show();
    const int result = application.exec();
    zov::setbrailledisplay(nullptr);
    zov::releasespeech();
    // The loop is a local about to be destroyed, so the pointer given to setloop is cleared first.
    zov::setloop(nullptr);
    return result;
}
