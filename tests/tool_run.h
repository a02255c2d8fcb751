#pragma once

// Runs a program of the build as a user would, and keeps what it said and how it ended.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ToolRun {
    int status = -1;  // the exit status; -1 when the program crashed or did not finish
    QString out;
    QString err;
};

// working_directory, when given, is where the program starts (relative paths are read there).
inline ToolRun run_program(
    const QString& program, const QStringList& arguments,
    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
    int timeout_ms = 60000, const QString& working_directory = QString()) {
    QProcess process;
    process.setProcessEnvironment(env);
    if (!working_directory.isEmpty()) {
        process.setWorkingDirectory(working_directory);
    }
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForFinished(timeout_ms)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
