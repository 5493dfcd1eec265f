/*
 * Runs real command-line programs such as sh, head and sleep through RunProcess and checks the
 * ProcessResult it returns. The status tells apart a normal exit, a time-out, a crash, a program
 * that is not found and one that cannot be started; the exit code and the captured output give the
 * detail. ProcessOptions sets the working folder, the capture limit, the time limit and the
 * question asked when that limit passes.
 */
#include "platform/Process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Status = ProcessResult::Status;

TEST(Process, ExitStatus)
{
    struct Case {
        QString program;
        QStringList args;
        int exitCode;
    } cases[] = {
        {"true", {}, 0},
        {"false", {}, 1},
        {"sh", {"-c", "exit 3"}, 3},
        {"/bin/sh", {"-c", "exit 255"}, 255},
    };
    for (const Case& c : cases) {
        const ProcessResult r = RunProcess(c.program, c.args);
        // A nonzero exit code is still a normal exit: the status stays Exited and just Succeeded
        // turns false.
        EXPECT_EQ(r.status, Status::Exited) << c.program.toStdString();
        EXPECT_EQ(r.exitCode, c.exitCode) << c.program.toStdString();
        EXPECT_EQ(r.Succeeded(), c.exitCode == 0);
    }
}

TEST(Process, ArgumentsAreNeverReadByAShell)
{
    // Each list element arrives as one argument, so printf puts the text in place of the first %s
    // unchanged; a shell would have run the echo.
    const ProcessResult r = RunProcess("printf", {"%s|%s", "$(echo hi); *", "a b"});
    ASSERT_EQ(r.status, Status::Exited);
    EXPECT_EQ(r.standardOutput, "$(echo hi); *|a b");
}

TEST(Process, OutputAndWorkingFolder)
{
    QTemporaryDir dir;
    ProcessOptions options;
    options.workingFolder = dir.path();
    const ProcessResult r = RunProcess("sh", {"-c", "pwd; echo oops >&2"}, options);
    ASSERT_EQ(r.status, Status::Exited);
    // Both sides are made canonical because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir(QString::fromLocal8Bit(r.standardOutput.trimmed())).canonicalPath(),
              QDir(dir.path()).canonicalPath());
    EXPECT_EQ(r.standardError, "oops\n");

    options.workingFolder = dir.filePath("missing");
    EXPECT_EQ(RunProcess("true", {}, options).status, Status::FailedToStart);
}

TEST(Process, CapturedOutputIsBounded)
{
    ProcessOptions options;
    options.maxCapture = 1000;
    const ProcessResult r = RunProcess("head", {"-c", "3000000", "/dev/zero"}, options);
    EXPECT_EQ(r.status, Status::Exited);
    // Exit code 0 shows that head wrote its 3000000 bytes: output past the limit is drained, not
    // left to block the program.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.standardOutput.size(), 1000);
}

TEST(Process, TheTimeLimitKills)
{
    ProcessOptions options;
    options.timeoutMs = 200;
    QElapsedTimer timer;
    timer.start();
    const ProcessResult r = RunProcess("sleep", {"30"}, options);
    EXPECT_EQ(r.status, Status::Timeout);
    EXPECT_FALSE(r.Succeeded());
    // Far above the 200 ms limit for slow machines, yet well below the 30 s the program would
    // take.
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST(Process, KeepWaitingGivesTheSameRunAnotherWindow)
{
    // The program needs longer than one window; each Yes extends the wait for the same run,
    // a No kills it.
    for (const bool yes : {true, false}) {
        ProcessOptions options;
        options.timeoutMs = 150;
        int asked = 0;
        options.keepWaiting = [&] {
            ++asked;
            return yes;
        };
        const ProcessResult r = RunProcess("sh", {"-c", "sleep 0.5; echo done"}, options);
        EXPECT_GE(asked, 1);
        if (yes) {
            EXPECT_TRUE(r.Succeeded());
            EXPECT_EQ(r.standardOutput, QByteArray("done\n"));
        } else {
            EXPECT_EQ(asked, 1);
            EXPECT_EQ(r.status, Status::Timeout);
        }
    }
}

TEST(Process, MissingProgramsAreReportedAsSuch)
{
    EXPECT_EQ(RunProcess("no-such-program-lattica", {}).status, Status::NotFound);
    EXPECT_EQ(RunProcess("/nonexistent/folder/sox", {}).status, Status::NotFound);
    EXPECT_EQ(RunProcess("", {}).status, Status::NotFound);
    // A file that exists but cannot be run is another failure.
    QTemporaryDir dir;
    const QString script = dir.filePath("not-executable");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    // Without an execute bit even root cannot run the file.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(RunProcess(script, {}).status, Status::FailedToStart);
}

TEST(Process, SignalsAreCrashes)
{
    // The shell expands $$ to its own process id and so kills itself.
    const ProcessResult r = RunProcess("sh", {"-c", "kill -9 $$"});
    EXPECT_EQ(r.status, Status::Crashed);
}

} // namespace
