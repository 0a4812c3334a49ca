// ThreadSanitizer build only: shows that a race in the body of a call handed
// to the GUI thread is reported. The hand-over is made visible to the
// sanitizer (GuiPost.h), and nothing in the suppressions may hide what the
// call itself does.
//
// The racy code runs in a child process (this program started again with
// --race-child); the test expects the child's report and reads it away, so
// the program's own output carries no report and it passes: a sweep for
// reports over every test program counts none from here.
#include "GuiPost.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

// Named so that the child's report can be told from any other.
__attribute__((noinline)) void WriteRacedCounter(int* counter, int value) { *counter = value; }

int RunRacyChild() {
    QObject receiver;
    int counter = 0;
    bool ran = false;
    std::thread worker([&] {
        PostToGui(&receiver, [&] {
            WriteRacedCounter(&counter, 1);
            ran = true;
        });
        // Nothing orders this after the call's body on the GUI thread.
        WriteRacedCounter(&counter, 2);
    });
    QDeadlineTimer deadline(30000);
    while (!ran && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    return ran ? 0 : 3;
}

TEST(GuiPostRace, ARaceInAQueuedCallsBodyIsReported) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--race-child")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString report = QString::fromLocal8Bit(child.readAllStandardError());
    const bool found = report.contains(QStringLiteral("WARNING: ThreadSanitizer: data race"))
                       && report.contains(QStringLiteral("WriteRacedCounter"))
                       // The hand-over itself adds no report of its own.
                       && report.contains(QStringLiteral("ThreadSanitizer: reported 1 warnings"));
    EXPECT_TRUE(found) << "child exit " << child.exitCode() << ", its output:\n" << report.toStdString();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--race-child") == 0)
        return RunRacyChild();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
