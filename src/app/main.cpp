// interpret: the talking text terminal.
#include "app/errorbox.h"
#include "app/engines.h"
#include "app/qteventloop.h"
#include "app/startuptime.h"
#include "app/tform1.h"
#include "runtime/print.h"
#include "speech/speaking.h"
#include "speech/speechlog.h"
#include "settings/profile.h"

#include <QLocale>
#include <cstdlib>

int main(int argc, char* argv[]) {
    zov::zovapplication application(argc, argv);
    zov::qteventloop eventloop;
    zov::setloop(&eventloop);
    zov::decimalseparator = QLocale::system().decimalPoint().at(0).toLatin1();
    const QString executable = QCoreApplication::applicationFilePath();
    zov::settingsfilename = zov::settingspathfor(executable.toStdString());

    const QStringList arguments = QCoreApplication::arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--speech-log"));
        at >= 0 && at + 1 < arguments.size())
        zov::guarded([&] { zov::startspeechlogfile(arguments[at + 1].toStdString()); });
    zov::setupspeech();

    zov::TForm1 form1(executable);
    form1.opensound = zov::opensounddevice;
    form1.closesound = zov::closesounddevice;
    zov::guarded([&] { form1.FormCreate(); });
    reportwhenshown(form1);
    form1.show();
    const int result = application.exec();
    zov::releasespeech();
    zov::setloop(nullptr);
    return result;
}
