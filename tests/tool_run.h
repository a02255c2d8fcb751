#pragma once

// Runs a program of the build as a user would, and keeps what it said and how it ended.

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// An install tree of its own under root for a program of the build: root/bin/<program's
// name> (a copy, since the program finds its resource directory from its resolved path)
// beside root/share/quorrin/PROP_DATA.xlsx, a copy of catalogue. Tests that run a program
// without naming a workbook use such a tree, so whatever a user installs into the build
// tree cannot change their results. Returns the copied program's path, empty on failure.
inline QString program_in_tree(const QString& program, const QString& root,
                               const QString& catalogue) {
    const QString copy = root + "/bin/" + QFileInfo(program).fileName();
    const bool made =
        QDir().mkpath(root + "/bin") && QDir().mkpath(root + "/share/quorrin") &&
        QFile::copy(program, copy) &&
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
        QFile::copy(catalogue, root + "/share/quorrin/PROP_DATA.xlsx");
    return made ? copy : QString();
}
