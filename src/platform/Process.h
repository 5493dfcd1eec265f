// Runs an external program (the sound converter and the like) with an argument vector,
// never through a shell, in a given folder, with a time limit.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

struct ProcessResult {
    enum class Status {
        Exited,        // ran to its end; exitCode holds its status
        Crashed,       // ended by a signal
        Timeout,       // still running at the time limit; it was killed
        NotFound,      // no such program (not on PATH, or no such file)
        FailedToStart, // found but could not be started (permissions, bad working folder)
    };
    Status status = Status::FailedToStart;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;

    bool Succeeded() const { return status == Status::Exited && exitCode == 0; }
};

struct ProcessOptions {
    QString workingFolder;          // empty: the current folder
    int timeoutMs = 30000;          // <= 0: no limit
    qsizetype maxCapture = 1 << 20; // bytes kept of each output stream; the rest is read and dropped
    // Asked each time the limit passes while the program still runs: true waits another
    // timeoutMs for the same process, false (or none given) kills it.
    std::function<bool()> keepWaiting;
};

// Runs program with args and waits for it. The program's standard input is empty.
ProcessResult RunProcess(const QString& program, const QStringList& args, const ProcessOptions& options = {});
