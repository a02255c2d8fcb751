// Replays the fuzzer's seed corpus and every crash input it has found (fuzz/corpus,
// fuzz/crashes) through the fuzzer's own entry: each must end in success or a
// CatalogueError, never another exception or a sanitizer report.
#include <QDir>
#include <QFile>
#include <QtTest>

#include "../fuzz/workbook_input.h"

class tst_fuzz_replay : public QObject {
    Q_OBJECT

  private slots:
    void replay_data();
    void replay();
};

void tst_fuzz_replay::replay_data() {
    QTest::addColumn<QString>("path");
    int count = 0;
    for (const char* folder : {QUORRIN_FUZZ_DIR "/corpus", QUORRIN_FUZZ_DIR "/crashes"}) {
        const QDir dir(QString::fromUtf8(folder));
        for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name)) {
            if (file.fileName().startsWith('.')) {
                continue;
            }
            QTest::newRow(qPrintable(dir.dirName() + "/" + file.fileName()))
                << file.absoluteFilePath();
            ++count;
        }
    }
    QVERIFY2(count > 0, "no fuzz inputs found");
}

void tst_fuzz_replay::replay() {
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    try {
        quorrin::fuzz::run_workbook_input(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                          static_cast<std::size_t>(bytes.size()));
    } catch (const std::exception& e) {
        QFAIL(qPrintable(QString("escaped: ") + e.what()));
    }
}

QTEST_APPLESS_MAIN(tst_fuzz_replay)
#include "tst_fuzz_replay.moc"
