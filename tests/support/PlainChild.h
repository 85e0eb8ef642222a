#pragma once

// Other programs started from the tests with a plain fork and exec. QProcess starts its child
// sharing the parent's memory until the exec, and a ThreadSanitizer parent dies at the next
// thread it starts after what that child noted there, whichever test row starts it. Header only,
// so that any folder's tests can use it.

#include <QByteArray>
#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <sys/resource.h>
#include <sys/wait.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <vector>

// This process's environment with the variables given set, as "NAME=value" texts.
inline QByteArrayList environmentWith(const QMap<QString, QString>& variables)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto variable = variables.cbegin(); variable != variables.cend(); ++variable)
        environment.insert(variable.key(), variable.value());
    QByteArrayList assignments;
    for (const QString& assignment : environment.toStringList())
        assignments << assignment.toLocal8Bit();
    return assignments;
}

// A started child and the pipes its output and error output come through (-1 where not read).
struct StartedChild
{
    pid_t pid = -1;
    int output = -1;
    int errorOutput = -1;
};

// Starts arguments[0] with the arguments and environment given; its error output, and with
// `withOutput` its output, come through pipes that the caller closes. A child that aborts leaves
// no core file behind. The caller waits for the child.
inline StartedChild startPlainChild(QByteArrayList arguments, QByteArrayList environment, bool withOutput)
{
    // Everything the child needs is made before the fork: between the fork and the exec it may
    // only make system calls.
    std::vector<char*> argumentBlock;
    for (QByteArray& argument : arguments)
        argumentBlock.push_back(argument.data());
    argumentBlock.push_back(nullptr);
    std::vector<char*> environmentBlock;
    for (QByteArray& assignment : environment)
        environmentBlock.push_back(assignment.data());
    environmentBlock.push_back(nullptr);

    int errors[2];
    int output[2] = {-1, -1};
    if (::pipe(errors) != 0)
        return {};
    if (withOutput && ::pipe(output) != 0) {
        ::close(errors[0]);
        ::close(errors[1]);
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit noCoreFile{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCoreFile);
        ::dup2(errors[1], STDERR_FILENO);
        ::close(errors[0]);
        if (withOutput) {
            ::dup2(output[1], STDOUT_FILENO);
            ::close(output[0]);
        }
        ::execve(argumentBlock[0], argumentBlock.data(), environmentBlock.data());
        ::_exit(127);
    }
    ::close(errors[1]);
    if (withOutput)
        ::close(output[1]);
    if (child < 0) {
        ::close(errors[0]);
        if (withOutput)
            ::close(output[0]);
        return {};
    }
    return {child, output[0], errors[0]};
}

struct ChildResult
{
    bool finished = false; // ended by itself within the time given
    int exitCode = -1;
    QByteArray output;
    QByteArray errorOutput;
};

// Runs the program to its end, giving it the time given (then it is killed), and returns what it
// wrote. The environment is this process's with the variables given set.
inline ChildResult runPlainChild(const QString& program, const QStringList& arguments,
                                 const QMap<QString, QString>& variables = {}, int timeoutMs = 60000)
{
    QByteArrayList argumentTexts{program.toLocal8Bit()};
    for (const QString& argument : arguments)
        argumentTexts << argument.toLocal8Bit();
    const StartedChild child = startPlainChild(argumentTexts, environmentWith(variables), true);
    ChildResult result;
    if (child.pid < 0)
        return result;
    pollfd pipes[2] = {{child.output, POLLIN, 0}, {child.errorOutput, POLLIN, 0}};
    QByteArray* texts[2] = {&result.output, &result.errorOutput};
    const QDeadlineTimer deadline(timeoutMs);
    int open = 2;
    char buffer[4096];
    while (open > 0 && ::poll(pipes, 2, int(deadline.remainingTime())) > 0) {
        for (int pipe = 0; pipe < 2; ++pipe) {
            if (pipes[pipe].fd < 0 || pipes[pipe].revents == 0)
                continue;
            const ssize_t count = ::read(pipes[pipe].fd, buffer, sizeof buffer);
            if (count > 0) {
                texts[pipe]->append(buffer, count);
                continue;
            }
            ::close(pipes[pipe].fd);
            pipes[pipe].fd = -1; // poll passes it over from now on
            --open;
        }
    }
    for (const pollfd& pipe : pipes)
        if (pipe.fd >= 0)
            ::close(pipe.fd);
    if (open > 0)
        ::kill(child.pid, SIGKILL); // it hangs
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    result.finished = open == 0 && WIFEXITED(status);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
