#pragma once

// Qt Test's run of a test object with the program's own end after the last test. Header only,
// so that any folder's tests can use it.

#include <QTest>

#include <memory>

// Runs the tests as QTest::qExec does, then lets the test object go and calls `end`, when given,
// before Qt Test closes its log: what a thread that `end` stops does and logs as it ends still
// reaches an open log, and nothing writes into a closed one. The number of failed tests, as
// qExec gives it.
template <typename Test>
int execThenEnd(int argc, char** argv, void (*end)())
{
    auto test = std::make_unique<Test>();
    QTest::qInit(test.get(), argc, argv);
    const int failures = QTest::qRun();
    test.reset();
    if (end)
        end();
    QTest::qCleanup();
    return failures;
}
