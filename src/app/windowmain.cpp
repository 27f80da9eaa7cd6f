// interpretwindow: the terminal's window, the program that `interpret` becomes when it opens one
// (helperprogram.h). Its argv[0] is the path of `interpret`, which decides where the files are.
#include "app/commandline.h"
#include "app/directwindow.h"
#include "app/engines.h"
#include "app/helperprogram.h"
#include "app/holdwatch.h"
#include "app/keytap.h"
#include "app/mainwindow.h"
#include "app/programchoice.h"
#include "app/startuptime.h"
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

namespace {

// Connects a menu item to a command; an error that escapes the command goes to the error box.
template <typename Command> void onchosen(QAction* item, Command command) {
    QObject::connect(item, &QAction::triggered, item, [command] { zov::guarded(command); });
}

} // namespace

int main(int argc, char* argv[]) {
    const zov::commandline line = zov::readcommandline(argc, argv);
    if (line.asked != zov::commandline::request::window) {
        std::cerr << "interpretwindow: start the terminal with interpret\n";
        return 2;
    }
    const std::string interpret = zov::interpretpath(argv[0]);
    // A speech service that dies while a text is being sent to it must cost the text, not the
    // program: its socket's write then fails with an error instead of raising SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    zov::startengines();
    zov::zovapplication application(argc, argv);
    zov::qteventloop qtloop;
    zov::holdwatch eventloop(qtloop);
    zov::setloop(&eventloop);
    zov::keytap keytap;
    zov::decimalseparator = QLocale::system().decimalPoint().at(0).toLatin1();
    const QString executable = QString::fromLocal8Bit(interpret.c_str());
    zov::setlocations(interpret);
    if (!line.speechlog.empty())
        zov::guarded([&] {
            zov::refusesystemfolder(line.speechlog);
            zov::startspeechlogfile(line.speechlog);
        });
    zov::setupspeech();

    // The windows, each made once, the main window first.
    zov::TForm1 form1(executable);
    form1.opensound = zov::opensounddevice;
    form1.closesound = zov::closesounddevice;
    zov::guarded([&] { form1.FormCreate(); });
    form1.whenfree = [&eventloop](std::function<void()> call) {
        eventloop.whenfree(std::move(call));
    };
    zov::TForm2 form2(&form1);
    zov::guarded([&] { form2.FormCreate(); });
    form2.endrequested = [&form1] { form1.endrequested(); };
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
    if (!line.program.empty())
        zov::guarded([&] { choice.choose(QString::fromLocal8Bit(line.program.c_str())); });
    zov::directwindow direct(form1, choice, keytap);
    eventloop.keyswaiting = [&direct] { return direct.keyswaiting(); };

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

    reportwhenshown(form1);
    form1.show();
    const int result = application.exec();
    zov::setbrailledisplay(nullptr);
    zov::releasespeech();
    zov::setloop(nullptr);
    return result;
}
