// Replays each fuzz target's seed corpus and every crash input it has found
// (fuzz/corpus/<target>, fuzz/crashes/<target>) through the target's own entry: each must
// end in success or a CatalogueError, never another exception, a trap or a sanitizer
// report.
#include <QDir>
#include <QFile>
#include <QtTest>

#include "../fuzz/importer_inputs.h"
#include "../fuzz/workbook_input.h"

namespace {

using Entry = void (*)(const std::uint8_t*, std::size_t);

struct Target {
    // Also the folder name under corpus and crashes and part of each row's name, so it must match
    // the directories on disk.
    const char* name;
    Entry entry;
};

constexpr Target targets[] = {
    {"workbook", quorrin::fuzz::run_workbook_input},
    {"uiuc_run", quorrin::fuzz::run_uiuc_run_input},
    {"volume_csv", quorrin::fuzz::run_volume_csv_input},
    {"stand_csv", quorrin::fuzz::run_stand_csv_input},
    {"exported_pair", quorrin::fuzz::run_exported_pair_input},
    {"apc", quorrin::fuzz::run_apc_input},
    {"motor_list", quorrin::fuzz::run_motor_list_input},
};

}  // namespace

class tst_fuzz_replay : public QObject {
    Q_OBJECT

  private slots:
    void replay_data();
    void replay();
};

// Makes one row for each input file. A row carries the target's index in targets and the file's
// absolute path, and replay() looks the entry up by that index.
void tst_fuzz_replay::replay_data() {
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("path");
    for (int t = 0; t < static_cast<int>(std::size(targets)); ++t) {
        int count = 0;
        for (const char* folder : {"corpus", "crashes"}) {
            const QDir dir(QString(QUORRIN_FUZZ_DIR "/%1/%2").arg(folder, targets[t].name));
            for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name)) {
                // Dot files are neither replayed nor counted, so a folder holding nothing else
                // still counts as empty.
                if (file.fileName().startsWith('.')) {
                    continue;
                }
                QTest::newRow(
                    qPrintable(QString("%1/%2/%3").arg(folder, targets[t].name, file.fileName())))
                    << t << file.absoluteFilePath();
                ++count;
            }
        }
        // The count covers both folders: a target without crash inputs passes on its corpus alone,
        // while one with no file in either fails here instead of passing with nothing replayed.
        QVERIFY2(count > 0, qPrintable(QString("no inputs for ") + targets[t].name));
    }
}

void tst_fuzz_replay::replay() {
    QFETCH(int, target);
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A std::exception that leaves the entry fails the row, so an entry has to catch for itself
    // the errors it accepts as an answer to bad input.
    try {
        targets[target].entry(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                              static_cast<std::size_t>(bytes.size()));
    } catch (const std::exception& e) {
        QFAIL(qPrintable(QString("escaped: ") + e.what()));
    }
}

QTEST_APPLESS_MAIN(tst_fuzz_replay)
#include "tst_fuzz_replay.moc"
