/*
 * Runs an external program to its end and reports how it went. The program is looked up first, so
 * that a missing one is told apart from one that cannot start. A loop then waits in short slices,
 * moving output into the result after each and watching the time limit, which the keepWaiting
 * callback may renew. A run past its limit is killed, and the output captured so far stays in the
 * result.
 */
#include "platform/Process.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>

namespace {

// Whether the program can be found at all, the way the process start looks it up.
bool ProgramExists(const QString& program)
{
    if (program.isEmpty())
        return false;
    // A path only has to name a file here; one without execute permission passes and ends as
    // FailedToStart.
    if (program.contains(u'/'))
        return QFileInfo(program).isFile();
    return !QStandardPaths::findExecutable(program).isEmpty();
}

void AppendBounded(QByteArray& to, const QByteArray& more, qsizetype max)
{
    // With max 10 and 8 bytes held, room is 2, so 5 new bytes add 2.
    const qsizetype room = max - to.size();
    if (room > 0)
        to.append(more.left(room));
}

} // namespace

ProcessResult RunProcess(const QString& program, const QStringList& args, const ProcessOptions& options)
{
    ProcessResult result;
    if (!ProgramExists(program)) {
        result.status = ProcessResult::Status::NotFound;
        return result;
    }

    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    if (!options.workingFolder.isEmpty())
        process.setWorkingDirectory(options.workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        result.status = ProcessResult::Status::FailedToStart;
        return result;
    }

    // Wait in slices so that output is drained as it comes and memory stays bounded.
    const auto newDeadline = [&options] {
        return options.timeoutMs > 0 ? QDeadlineTimer(options.timeoutMs)
                                     : QDeadlineTimer(QDeadlineTimer::Forever);
    };
    QDeadlineTimer deadline = newDeadline();
    bool finished = false;
    while (!finished) {
        const qint64 left = deadline.remainingTime(); // -1 for forever
        if (left == 0) {
            if (options.keepWaiting && options.keepWaiting()) {
                deadline = newDeadline();
                continue;
            }
            break;
        }
        // With 250 ms left the slices are 100, 100 and about 50, so the limit is not overshot by a
        // whole slice.
        const int slice = left < 0 ? 100 : static_cast<int>(std::min<qint64>(left, 100));
        // waitForFinished also returns false when the process has already ended, so the state is
        // checked too; otherwise the loop would run on to the limit.
        finished = process.waitForFinished(slice) || process.state() == QProcess::NotRunning;
        AppendBounded(result.standardOutput, process.readAllStandardOutput(), options.maxCapture);
        AppendBounded(result.standardError, process.readAllStandardError(), options.maxCapture);
    }

    if (!finished) {
        process.kill();
        // Waits for the killed process to be gone before its QProcess is destroyed.
        process.waitForFinished(-1);
        result.status = ProcessResult::Status::Timeout;
        return result;
    }
    AppendBounded(result.standardOutput, process.readAllStandardOutput(), options.maxCapture);
    AppendBounded(result.standardError, process.readAllStandardError(), options.maxCapture);
    if (process.exitStatus() == QProcess::CrashExit) {
        result.status = ProcessResult::Status::Crashed;
        return result;
    }
    result.status = ProcessResult::Status::Exited;
    result.exitCode = process.exitCode();
    return result;
}
