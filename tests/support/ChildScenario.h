#pragma once

// Tests of what must end the program: the test program runs itself again as a child that
// carries out one named scenario instead of the tests, and the parent watches how it ends.
// Header only, so that any folder's tests can use it.

#include "PlainChild.h"
#include "TestMain.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <sys/wait.h>

#include <atomic>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

inline constexpr char ChildScenarioVariable[] = "KESTRUM_TEST_CHILD_SCENARIO";

struct ChildOutcome
{
    bool crashed = false;
    int exitCode = 0;
    QString errorOutput;
    bool timedOut = false; // stopped for taking longer than it was given
};

// What the child writes until it closes its end (`closed`), until it has written the mark (when
// one is given), or until the time is up.
inline QByteArray readUntilClosed(int descriptor, int timeoutMs, bool& closed, const QByteArray& mark = {})
{
    QByteArray text;
    const QDeadlineTimer deadline(timeoutMs);
    pollfd readable{descriptor, POLLIN, 0};
    char buffer[4096];
    while (::poll(&readable, 1, int(deadline.remainingTime())) > 0) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        closed = count == 0;
        if (count <= 0)
            break;
        text.append(buffer, count);
        if (!mark.isEmpty() && text.contains(mark))
            break;
    }
    return text;
}

// A child carrying out a scenario, its error output coming through a pipe. The caller closes the
// pipe and waits for the child.
inline StartedChild startChildScenario(const QString& scenario)
{
    return startPlainChild({QCoreApplication::applicationFilePath().toLocal8Bit()},
                           environmentWith({{QString::fromLatin1(ChildScenarioVariable), scenario}}), false);
}

// Reads the child's error output until it closes it (killing a child that takes longer than
// the time given) and waits for its end. With a mark, the child is killed (SIGKILL, as a crash
// or a power cut ends a program) once it has written it.
inline ChildOutcome awaitChild(const StartedChild& child, int timeoutMs, const QByteArray& killAtMark = {})
{
    bool closed = false;
    const QByteArray errorOutput = readUntilClosed(child.errorOutput, timeoutMs, closed, killAtMark);
    ::close(child.errorOutput);
    const bool marked = !killAtMark.isEmpty() && errorOutput.contains(killAtMark);
    if (!closed)
        ::kill(child.pid, SIGKILL); // it hangs, or has reached its mark
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    return {WIFSIGNALED(status), WIFEXITED(status) ? WEXITSTATUS(status) : -1, QString::fromLocal8Bit(errorOutput),
            !closed && !marked};
}

inline ChildOutcome runChildScenario(const QString& scenario, int timeoutMs = 60000, const QByteArray& killAtMark = {})
{
    const StartedChild child = startChildScenario(scenario);
    if (child.pid < 0)
        return {true, -1, QStringLiteral("no child could be started")};
    return awaitChild(child, timeoutMs, killAtMark);
}

// A child that runs Qt Test checks of its own, writing their log to a file.
struct ChildChecks
{
    bool passed = false; // it ended well and its log holds the mark of success
    bool timedOut = false;
    QByteArray log;
    QString errorOutput;
};

// Runs the scenario with `sanitizerOptions` added to the AddressSanitizer's, and reads the log
// the child wrote to `logPath`.
inline ChildChecks runChildChecks(const QString& scenario, const QString& logPath, const QByteArray& sanitizerOptions,
                                  int timeoutMs, const QByteArray& passedMark)
{
    const QByteArray ownOptions = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", ownOptions + sanitizerOptions);
    const ChildOutcome outcome = runChildScenario(scenario, timeoutMs);
    qputenv("ASAN_OPTIONS", ownOptions);
    QFile report(logPath);
    report.open(QIODevice::ReadOnly);
    ChildChecks checks{false, outcome.timedOut, report.readAll(), outcome.errorOutput};
    checks.passed = !outcome.crashed && outcome.exitCode == 0 && checks.log.contains(passedMark);
    return checks;
}

// The work of a thread that must certainly still be running when it is destroyed: tells
// `entered` that the work has begun, then blocks for good. The flag is a standard atomic, so
// that ThreadSanitizer sees the hand-over (Qt's own primitives are invisible to it).
inline void enterAndBlockForGood(std::atomic<bool>& entered)
{
    entered.store(true, std::memory_order_release);
    QSemaphore().acquire();
}

// Waits until a thread's work has set `entered`.
inline void awaitEntered(const std::atomic<bool>& entered)
{
    while (!entered.load(std::memory_order_acquire))
        QThread::yieldCurrentThread();
}

// Runs the scenario in a child, which must abort showing the fatal message or, without one,
// end well. Fatal messages come from checks that only debug builds make.
inline void expectChildEnding(const QString& scenario, const QString& fatalMessage)
{
#ifdef QT_NO_DEBUG
    if (!fatalMessage.isEmpty())
        QSKIP("Release builds leave out the check that ends the program");
#endif
    const ChildOutcome outcome = runChildScenario(scenario);
    QVERIFY2(outcome.errorOutput.contains(fatalMessage), qPrintable(outcome.errorOutput));
    QCOMPARE(outcome.crashed, !fatalMessage.isEmpty());
    if (!outcome.crashed)
        QCOMPARE(outcome.exitCode, 0);
}

// The main of a test program with child scenarios. A child runs its scenario and exits with
// what it returns; the tests are followed by `end`, when given, as execThenEnd describes.
template <typename Test, typename Application = QCoreApplication>
int testMainWithChildScenarios(int argc, char** argv, int (*runScenario)(const QString& scenario),
                               void (*end)() = nullptr)
{
    Application application(argc, argv);
    const QString scenario = qEnvironmentVariable(ChildScenarioVariable);
    if (!scenario.isEmpty())
        return runScenario(scenario);
    return execThenEnd<Test>(argc, argv, end);
}
