#pragma once

// What the benchmarks that run the real program share: an install tree to run it from, the
// programs a run measures, the end of a program's process and its peak memory as the kernel
// records it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <fstream>
#include <string>

namespace quorrin::bench {

// An install tree in dir: bin/quorrin (a copy of program) beside share/quorrin with the
// shipped icons and the given workbook. Returns the program's path in the tree.
inline QString install_tree(const QTemporaryDir& dir, const QString& name, const QString& program,
                            const QString& workbook) {
    const QString root = dir.filePath(name);
    QDir().mkpath(root + "/bin");
    QDir().mkpath(root + "/share/quorrin/icons");
    QFile::copy(program, root + "/bin/quorrin");
    QFile::setPermissions(root + "/bin/quorrin",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const char* icon :
         {"icons/BelmorthLOGODarksquare.ico", "icons/BelmorthLOGOsquareNobackgroundwhite.png"}) {
        QFile::copy(QString(QUORRIN_SHIPPED_RESOURCE_DIR) + "/" + icon,
                    root + "/share/quorrin/" + icon);
    }
    QFile::copy(workbook, root + "/share/quorrin/PROP_DATA.xlsx");
    return root + "/bin/quorrin";
}

// The shipped catalogue, from the source tree.
inline QString shipped_workbook() {
    return QString(QUORRIN_SHIPPED_RESOURCE_DIR) + "/PROP_DATA.xlsx";
}

// The programs a benchmark measures, each in an install tree of its own with workbook: the
// ones named on its command line (argv[1...]), labelled by their absolute paths, or else
// built, the program of this build.
struct Programs {
    QStringList paths;
    QStringList labels;
};

inline Programs programs_to_measure(const QTemporaryDir& dir, int argc, char** argv,
                                    const QString& built, const QString& workbook) {
    Programs programs;
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            programs.paths << install_tree(dir, QString("program%1").arg(i), argv[i], workbook);
            programs.labels << QFileInfo(argv[i]).absoluteFilePath();
        }
    } else {
        programs.paths << install_tree(dir, "built", built, workbook);
        programs.labels << "built program";
    }
    return programs;
}

// Waits up to 20 s for a program asked to close to finish; kills it when it does not.
inline void end_program(QProcess& process) {
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
    }
}

// Peak resident memory of a running process in KiB (VmHWM), -1 when unknown.
inline long peak_kib(long long pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

}  // namespace quorrin::bench
