#pragma once

// Helpers that tests of every library share: files read and written whole, a folder's
// contents as one comparable value, and numbers compared to a relative tolerance.

#include <sys/stat.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTest>
#include <cmath>

namespace testsupport {

// The bytes of a file; "(unreadable)" when it cannot be opened.
inline QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// Writes the bytes as the whole file, failing the calling test when it cannot.
inline void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Every file below root with its content, other nodes (FIFOs, devices, sockets) with their
// mode: such a node is never opened, since it would block or read forever. Files named in
// skipped are left out wherever they are.
inline QMap<QString, QByteArray> tree(const QString& root, const QStringList& skipped = {}) {
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (skipped.contains(QFileInfo(path).fileName())) {
            continue;
        }
        struct stat st {};
        const bool regular =
            ::lstat(path.toLocal8Bit().constData(), &st) == 0 && S_ISREG(st.st_mode);
        out.insert(QDir(root).relativeFilePath(path),
                   regular ? bytes_of(path) : "(node " + QByteArray::number(st.st_mode) + ")");
    }
    return out;
}

// Whether a is within relative * |b| of b.
inline bool close(double a, double b, double relative) {
    return std::abs(a - b) <= relative * std::abs(b);
}

}  // namespace testsupport
