// The one input opener: which paths it opens, its size limit, and the checks that make
// bytes text (UTF-8, NUL, line length, byte order marks), each refusal naming the file
// and, for text, the line.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "core/errors.h"
#include "core/input_file.h"

using namespace quorrin;

namespace {

// The message of the CatalogueError that f throws; empty when it throws none.
template <typename F>
QString error_of(F f) {
    // Only a CatalogueError becomes a message; any other exception leaves this function and fails
    // the running test. An empty result therefore means the input was accepted.
    try {
        f();
    } catch (const CatalogueError& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

bool write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // QFile buffers writes, so a full disk may show only at flush; without it a short file could
    // pass as written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

}  // namespace

// Qt Test pairs slots by name: each _data slot fills the rows before its namesake runs once for
// each row, with initTestCase ahead of them all.
class tst_input_file : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void refused_paths_data();
    void refused_paths();
    void size_limit_data();
    void size_limit();
    void reads_whole_files();
    void text_checks_data();
    void text_checks();
    void accepted_text_data();
    void accepted_text();
    void file_names();

  private:
    // Shared by all the tests and removed with the object. Some tests write the same file name for
    // each row, so they must replace the old content.
    QTemporaryDir dir_;
};

void tst_input_file::initTestCase() {
    // A failure here makes Qt Test skip the other tests, which build their paths from this folder.
    QVERIFY(dir_.isValid());
}

// Each kind of path that is not a regular file is refused at once, without opening it (a
// FIFO with no writer would otherwise block the read for ever).
void tst_input_file::refused_paths_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fragment");
    const QString fifo = dir_.filePath("pipe.csv");
    // mkfifo creates the pipe without opening it, so building this row cannot block.
    QVERIFY(::mkfifo(fifo.toLocal8Bit().constData(), 0600) == 0);
    QTest::newRow("FIFO") << fifo << "cannot open: not a regular file (a FIFO (named pipe))";
    QTest::newRow("device") << "/dev/zero"
                            << "cannot open: not a regular file (a device)";
    QTest::newRow("folder") << dir_.path() << "cannot open: not a regular file (a folder)";
    QTest::newRow("missing") << dir_.filePath("absent.csv")
                             << "cannot open: No such file or directory";
    const QString loop = dir_.filePath("loop.csv");
    // The first argument is the target and the second the link's name: this link points to itself,
    // so resolving it never reaches a file.
    QVERIFY(QFile::link(loop, loop));
    QTest::newRow("symlink loop") << loop << "cannot open: a loop of symbolic links";
    const QString to_fifo = dir_.filePath("to_pipe.csv");
    QVERIFY(QFile::link(fifo, to_fifo));
    QTest::newRow("symlink to a FIFO") << to_fifo << "not a regular file (a FIFO";
}

void tst_input_file::refused_paths() {
    QFETCH(QString, path);
    QFETCH(QString, fragment);
    const QString message = error_of([&] { read_input_bytes(path.toStdString()); });
    // The message must start with the path as it was given: for a symbolic link that is the link's
    // own name, not its target's.
    QVERIFY2(message.startsWith(path + ": "), qPrintable(message));
    QVERIFY2(message.contains(fragment), qPrintable(message));
}

// The limit is tested with small limits and a sparse file, never by writing a gigabyte.
void tst_input_file::size_limit_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("refused");
    QTest::newRow("at the limit") << qint64{10} << qint64{10} << false;
    QTest::newRow("one byte over") << qint64{11} << qint64{10} << true;
    // The limit is inclusive: 0 bytes against a limit of 0 pass, just as 10 against 10 do, while
    // 11 against 10 are refused.
    QTest::newRow("empty") << qint64{0} << qint64{0} << false;
    QTest::newRow("sparse, over the default limit")
        << static_cast<qint64>(max_input_bytes + 1) << static_cast<qint64>(max_input_bytes) << true;
}

void tst_input_file::size_limit() {
    QFETCH(qint64, size);
    QFETCH(qint64, limit);
    QFETCH(bool, refused);
    const QString path = dir_.filePath("sized.bin");
    QFile f(path);
    // Each row reuses this file, so Truncate drops the previous row's size before resize sets the
    // new one.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(f.resize(size));  // a hole, not written data
    f.close();
    const QString message = error_of([&] {
        const std::string bytes =
            read_input_bytes(path.toStdString(), static_cast<std::uint64_t>(limit));
        // A failed QCOMPARE returns from the lambda only, not from the test; the failure is still
        // recorded, and the checks below run with an empty message.
        QCOMPARE(static_cast<qint64>(bytes.size()), size);
    });
    if (refused) {
        QCOMPARE(message, path + ": the file is larger than the limit of " +
                              QString::number(limit) + " bytes");
    } else {
        QVERIFY2(message.isEmpty(), qPrintable(message));
    }
}

void tst_input_file::reads_whole_files() {
    // Larger than any single read, with every byte value, through a symbolic link.
    QByteArray bytes;
    for (int i = 0; i < 300000; ++i) {
        // 7 and 256 share no factor, so each run of 256 steps yields every byte value once, NUL
        // and line ends included; i = 37 gives 259 % 256 = 3.
        bytes += static_cast<char>(i * 7 % 256);
    }
    const QString path = dir_.filePath("whole.bin");
    QVERIFY(write_bytes(path, bytes));
    const QString link = dir_.filePath("whole-link.bin");
    QVERIFY(QFile::link(path, link));
    const std::string read = read_input_bytes(link.toStdString());
    QCOMPARE(QByteArray::fromStdString(read), bytes);
}

void tst_input_file::text_checks_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");  // after "t.csv"
    const QString not_utf8 =
        "bytes that are not UTF-8 text (is the file in another encoding? save it as UTF-8)";
    const QString nul = "a NUL byte, which text never holds (is it a binary file?)";
    QTest::newRow("Latin-1 on line 3")
        << QByteArray("a,b\n1,2\nM\xfcller,3\n") << ":3: " + not_utf8;
    QTest::newRow("cut sequence at the end") << QByteArray("a\n\xc3") << ":2: " + not_utf8;
    QTest::newRow("lone continuation byte") << QByteArray("\x80") << ":1: " + not_utf8;
    // Decoded loosely, C0 AF gives 0x2F, a slash, as does E0 80 AF in the next row; UTF-8 allows
    // only the shortest form.
    QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf") << ":1: " + not_utf8;
    QTest::newRow("overlong three bytes") << QByteArray("\xe0\x80\xaf") << ":1: " + not_utf8;
    // ED A0 80 would decode to U+D800, a UTF-16 surrogate, which UTF-8 may not encode.
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << ":1: " + not_utf8;
    // F4 90 80 80 would decode to 0x110000, one past the last code point.
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << ":1: " + not_utf8;
    // The explicit length keeps the bytes from the NUL on; without it QByteArray would stop there
    // and the row would test clean text.
    QTest::newRow("NUL in a field") << QByteArray("a,b\n1,x\0y\n", 10) << ":2: " + nul;
    QTest::newRow("NUL after the BOM") << QByteArray("\xef\xbb\xbf\0", 4) << ":1: " + nul;
    const QString utf16 =
        ":1: the text is UTF-16 (it starts with a UTF-16 byte order mark); save it as "
        "UTF-8 and try again";
    // The literal is split because a hex escape takes every hex digit after it: joined, \xfe and
    // the letter a would become one escape. These bytes are also invalid UTF-8 and hold NULs, so
    // the expected message requires the mark to be recognised first.
    QTest::newRow("UTF-16 LE") << QByteArray(
                                      "\xff\xfe"
                                      "a\0,\0",
                                      6)
                               << utf16;
    QTest::newRow("UTF-16 BE") << QByteArray("\xfe\xff\0a", 4) << utf16;
    QTest::newRow("line over the limit")
        << QByteArray("short\n" + QByteArray(17, 'x') + "\nshort\n")
        << ":2: the line is longer than the limit of 16 bytes";
    QTest::newRow("last line over the limit, no line end")
        << QByteArray("short\r\n" + QByteArray(17, 'x'))
        << ":2: the line is longer than the limit of 16 bytes";
    QTest::newRow("long line before bad bytes")
        << QByteArray(QByteArray(17, 'x') + "\xff")
        << ":1: the line is longer than the limit of 16 bytes";
}

void tst_input_file::text_checks() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const std::string text = bytes.toStdString();
    QCOMPARE(error_of([&] { checked_text(text, "t.csv", 16); }), "t.csv" + message);
}

void tst_input_file::accepted_text_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("plain") << QByteArray("a,b\n") << QByteArray("a,b\n");
    QTest::newRow("BOM dropped") << QByteArray(
                                        "\xef\xbb\xbf"
                                        "J CT CP eta\n")
                                 << QByteArray("J CT CP eta\n");
    QTest::newRow("only a BOM") << QByteArray("\xef\xbb\xbf") << QByteArray();
    // Sequences of 2, 3, 4 and 4 bytes, 13 in all and so within the limit of 16. The last is
    // U+10FFFF, the highest code point, just below the one refused above.
    QTest::newRow("two to four byte forms")
        << QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf")
        << QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf");
    // 16 bytes and a CRLF: the line end is not counted against the limit.
    QTest::newRow("line at the limit")
        << QByteArray(QByteArray(16, 'x') + "\r\n") << QByteArray(QByteArray(16, 'x') + "\r\n");
}

void tst_input_file::accepted_text() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, text);
    const std::string in = bytes.toStdString();
    QString message;
    // A view owns no bytes, so the string passed in is declared outside the lambda and outlives
    // the comparison below.
    std::string_view out;
    message = error_of([&] { out = checked_text(in, "t.csv", 16); });
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QCOMPARE(QByteArray(out.data(), static_cast<qsizetype>(out.size())), text);

    // The same through the file: read_input_text keeps the text without its mark.
    const QString path = dir_.filePath("text.txt");
    // Opening for writing truncates the file, so nothing of the previous row's text remains.
    QVERIFY(write_bytes(path, bytes));
    QCOMPARE(QByteArray::fromStdString(read_input_text(path.toStdString())), text);
}

void tst_input_file::file_names() {
    // The name is judged apart from the path: d/x need not exist and serves only to start the
    // message.
    QCOMPARE(error_of([] { check_input_name("apcsp_9x6_rd1234_5000.txt", "d/x"); }), QString());
    QCOMPARE(error_of([] { check_input_name("gr\xc3\xbcn_9x6.txt", "d/x"); }), QString());
    QCOMPARE(error_of([] { check_input_name("gr\xfcn_9x6.txt", "d/x"); }),
             "d/x: the file's name is not UTF-8 text (rename the file in UTF-8)");
    // The length of 3 carries the NUL into the view; built from the literal alone, the view would
    // end after the a and the name would be accepted.
    QCOMPARE(error_of([] { check_input_name(std::string_view("a\0b", 3), "d/x"); }),
             "d/x: the file's name holds a NUL byte");
}

QTEST_APPLESS_MAIN(tst_input_file)
#include "tst_input_file.moc"
