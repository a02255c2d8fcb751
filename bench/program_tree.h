#pragma once

// What the benchmarks that run the real program share: an install tree to run it from and
// its peak memory as the kernel records it.

#include <QDir>
#include <QFile>
#include <QString>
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
