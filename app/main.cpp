#include "ApparatusThread.h"
#include "KestrumStartup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const int exitCode = KestrumStartup::run();
    // Here rather than by the application object's end: what the thread deletes as it ends then
    // still finds the application and its console.
    ApparatusThread::end();
    return exitCode;
}
