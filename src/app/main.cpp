// interpret: the talking text terminal.
#include "app/errorbox.h"
#include "app/qteventloop.h"
#include "app/startuptime.h"
#include "app/tform1.h"
#include "runtime/print.h"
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

    zov::TForm1 form1(executable);
    zov::guarded([&] { form1.FormCreate(); });
    reportwhenshown(form1);
    form1.show();
    const int result = application.exec();
    zov::setloop(nullptr);
    return result;
}
