#pragma once

// The main of a test program that may use the apparatus thread. It ends the thread as the
// program does, once the devices have been let go: here after the last test, when the test
// object has gone, and before Qt Test closes its log, so that a device the thread deletes as it
// ends (switching its chamber off, and saying so) never writes into a closed log. Header only;
// the executable must link the apparatus library.

#include "ApparatusThread.h"
#include "TestMain.h"

// QTEST_MAIN with QApplication as the application, QTEST_GUILESS_MAIN with QCoreApplication.
#define KESTRUM_APPARATUS_TEST_MAIN(TestObject, Application)                                                           \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        QTest::Internal::callInitMain<TestObject>();                                                                   \
        Application application(argc, argv);                                                                           \
        application.setAttribute(Qt::AA_Use96Dpi, true);                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return execThenEnd<TestObject>(argc, argv, ApparatusThread::end);                                              \
    }
