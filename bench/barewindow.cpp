// The anchor of the start-up benchmark: a bare Qt Widgets window with one text control, started
// and timed the same way as the terminal (--startup-time).
#include "app/startuptime.h"

#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QPlainTextEdit(&window));
    reportwhenshown(window);
    window.show();
    return application.exec();
}
