// The one output primitive: what it refuses, what it writes through, and that no failure
// leaves a damaged target or a temporary file behind.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <utime.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <ctime>

#include "core/errors.h"
#include "core/safe_write.h"
#include "test_support.h"

using quorrin::CatalogueError;
using quorrin::OutputFile;
using quorrin::OutputRules;
using quorrin::write_file_safely;

// Every call of umask(2) in this program goes through here and is counted: the output
// primitive must never set the process's mask, not even for a moment, since another thread
// may create a file meanwhile.
namespace {
std::atomic<int> umask_calls{0};
}
extern "C" mode_t umask(mode_t mask) {
    ++umask_calls;
    using Umask = mode_t (*)(mode_t);
    static const auto real = reinterpret_cast<Umask>(::dlsym(RTLD_NEXT, "umask"));
    return real(mask);
}

namespace {

// Every name in the folder, hidden ones too.
QStringList names_in(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// The message of the error that f throws: an IoError for a file that cannot be written, an
// InputError for an empty name, the verification's own; empty when it throws none.
template <typename F>
QString error_of(F f) {
    try {
        f();
    } catch (const quorrin::Error& e) {
        return QString::fromStdString(e.what());
    }
    return {};
}

void write_text(const QString& target, const std::string& text, const OutputRules& rules = {}) {
    write_file_safely(
        target.toStdString(), [&](OutputFile& file) { file.write(text); }, rules);
}

// Stand-ins for write(2), for the faults a full or failing file system gives.
int calls = 0;
ssize_t short_then_full(int fd, const void* data, std::size_t size) {
    if (calls++ == 0) {
        return ::write(fd, data, size / 2);
    }
    errno = ENOSPC;
    return -1;
}
ssize_t writes_nothing(int, const void*, std::size_t) {
    ++calls;
    return 0;
}
ssize_t io_error(int, const void*, std::size_t) {
    ++calls;
    errno = EIO;
    return -1;
}
ssize_t interrupted_once(int fd, const void* data, std::size_t size) {
    if (calls++ == 0) {
        errno = EINTR;
        return -1;
    }
    return ::write(fd, data, size);
}
ssize_t one_byte_at_a_time(int fd, const void* data, std::size_t size) {
    ++calls;
    return ::write(fd, data, size > 0 ? 1 : 0);
}

struct WriteCallScope {
    explicit WriteCallScope(quorrin::WriteCall call) {
        calls = 0;
        quorrin::set_output_write_call(call);
    }
    ~WriteCallScope() { quorrin::set_output_write_call(nullptr); }
};

}  // namespace

class tst_safe_write : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void writes_a_new_file_and_replaces_an_old_one();
    void refuses_targets_that_are_not_regular_files_data();
    void refuses_targets_that_are_not_regular_files();
    void writes_through_symbolic_links_data();
    void writes_through_symbolic_links();
    void refuses_a_looped_link();
    void refuses_an_input_data();
    void refuses_an_input();
    void refuses_a_read_only_target();
    void write_faults_leave_the_target_data();
    void write_faults_leave_the_target();
    void refused_verification_leaves_the_target();
    void keeps_the_mode_of_the_file_it_replaces();
    void sweeps_stale_temporaries();

  private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path(const QString& name) const { return dir_->filePath(name); }
};

void tst_safe_write::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void tst_safe_write::writes_a_new_file_and_replaces_an_old_one() {
    write_text(path("out.txt"), "first");
    QCOMPARE(testsupport::bytes_of(path("out.txt")), QByteArray("first"));
    write_text(path("out.txt"), "second, longer");
    QCOMPARE(testsupport::bytes_of(path("out.txt")), QByteArray("second, longer"));
    QCOMPARE(names_in(dir_->path()), QStringList{"out.txt"});
}

// A device node, a FIFO, a folder and a socket stay what they are; the message names the
// target and says what it is. The device node is made in the test's own folder (as root
// only), never in /dev.
void tst_safe_write::refuses_targets_that_are_not_regular_files_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "a FIFO (named pipe)";
    QTest::newRow("folder") << "a folder";
    QTest::newRow("character device") << "a character device";
    QTest::newRow("socket") << "a socket";
}

void tst_safe_write::refuses_targets_that_are_not_regular_files() {
    QFETCH(QString, kind);
    const QString target = path("target");
    int socket_fd = -1;
    if (kind.contains("FIFO")) {
        QCOMPARE(::mkfifo(target.toLocal8Bit().constData(), 0644), 0);
    } else if (kind.contains("folder")) {
        QVERIFY(QDir().mkdir(target));
    } else if (kind.contains("device")) {
        // The null device's numbers: harmless even if something wrote to it.
        if (::mknod(target.toLocal8Bit().constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
            QSKIP("device nodes cannot be made here (needs CAP_MKNOD)");
        }
    } else {
        socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(socket_fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = target.toLocal8Bit();
        if (static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) {
            ::close(socket_fd);
            QSKIP("the temporary folder's path is too long for a socket name");
        }
        std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
        QCOMPARE(::bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    struct stat before {};
    QCOMPARE(::lstat(target.toLocal8Bit().constData(), &before), 0);

    const QString message = error_of([&] { write_text(target, "replacement"); });
    QVERIFY2(message.startsWith(target + ": is " + kind), qPrintable(message));
    QVERIFY2(message.contains("nothing written"), qPrintable(message));
    struct stat after {};
    QCOMPARE(::lstat(target.toLocal8Bit().constData(), &after), 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(names_in(dir_->path()), QStringList{"target"});
    if (socket_fd >= 0) {
        ::close(socket_fd);
    }
}

// The link stays a link and its final target gets the content, also through a chain of
// links and when the final target does not exist yet.
void tst_safe_write::writes_through_symbolic_links_data() {
    QTest::addColumn<QStringList>("links");  // name=points-to, made in order
    QTest::addColumn<QString>("written");    // the file that must hold the content
    QTest::newRow("relative") << QStringList{"link=real"} << "real";
    QTest::newRow("absolute") << QStringList{"link=<dir>/real"} << "real";
    QTest::newRow("chain") << QStringList{"middle=real", "link=middle"} << "real";
    QTest::newRow("into a folder") << QStringList{"link=sub/real"} << "sub/real";
    QTest::newRow("dangling") << QStringList{"link=new"} << "new";
}

void tst_safe_write::writes_through_symbolic_links() {
    QFETCH(QStringList, links);
    QFETCH(QString, written);
    QVERIFY(QDir().mkdir(path("sub")));
    testsupport::write_bytes(path("real"), "old");
    testsupport::write_bytes(path("sub/real"), "old");
    for (const QString& link : links) {
        const QStringList parts = link.split('=');
        QString to = parts[1];
        to.replace("<dir>", dir_->path());
        QVERIFY(QFile::link(to, path(parts[0])));
    }
    write_text(path("link"), "new content");
    QCOMPARE(testsupport::bytes_of(path(written)), QByteArray("new content"));
    QVERIFY(QFileInfo(path("link")).isSymLink());
    QVERIFY(!QFileInfo(path("link")).symLinkTarget().isEmpty());
    for (const QString& folder : {dir_->path(), path("sub")}) {
        for (const QString& name : names_in(folder)) {
            QVERIFY2(!name.contains(".quorrin-"), qPrintable(name));
        }
    }
}

void tst_safe_write::refuses_a_looped_link() {
    QVERIFY(QFile::link("b", path("a")));
    QVERIFY(QFile::link("a", path("b")));
    const QString message = error_of([&] { write_text(path("a"), "x"); });
    QVERIFY2(message.startsWith(path("a") + ": too many levels of symbolic links"),
             qPrintable(message));
    QCOMPARE(names_in(dir_->path()), (QStringList{"a", "b"}));
}

// The same file as an input, however it is named, is never the output.
void tst_safe_write::refuses_an_input_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("input");
    QTest::newRow("same name") << "in.csv"
                               << "in.csv";
    QTest::newRow("another spelling") << "in.csv"
                                      << "./sub/../in.csv";
    QTest::newRow("symbolic link to it") << "link.csv"
                                         << "in.csv";
    QTest::newRow("hard link to it") << "hard.csv"
                                     << "in.csv";
}

void tst_safe_write::refuses_an_input() {
    QFETCH(QString, target);
    QFETCH(QString, input);
    QVERIFY(QDir().mkdir(path("sub")));
    testsupport::write_bytes(path("in.csv"), "measurements");
    QVERIFY(QFile::link("in.csv", path("link.csv")));
    QCOMPARE(::link(path("in.csv").toLocal8Bit().constData(),
                    path("hard.csv").toLocal8Bit().constData()),
             0);
    OutputRules rules;
    rules.inputs = {path("other.csv").toStdString(), path(input).toStdString()};
    const QString message = error_of([&] { write_text(path(target), "workbook", rules); });
    QVERIFY2(message.startsWith(path(target) + ": is also an input of this command"),
             qPrintable(message));
    QCOMPARE(testsupport::bytes_of(path("in.csv")), QByteArray("measurements"));
    QCOMPARE(names_in(dir_->path()), (QStringList{"hard.csv", "in.csv", "link.csv", "sub"}));
}

void tst_safe_write::refuses_a_read_only_target() {
    testsupport::write_bytes(path("kept.xlsx"), "kept");
    QVERIFY(QFile::setPermissions(path("kept.xlsx"), QFile::ReadOwner | QFile::ReadGroup));
    const QString message = error_of([&] { write_text(path("kept.xlsx"), "new"); });
    QVERIFY2(message.startsWith(path("kept.xlsx") + ": the file is read-only"),
             qPrintable(message));
    QCOMPARE(testsupport::bytes_of(path("kept.xlsx")), QByteArray("kept"));
    QCOMPARE(names_in(dir_->path()), QStringList{"kept.xlsx"});
}

// Each failing write is an error naming the target, which keeps its old content; a write
// interrupted or done in pieces is carried through.
void tst_safe_write::write_faults_leave_the_target_data() {
    QTest::addColumn<quintptr>("call");
    QTest::addColumn<QString>("message");  // empty: the write succeeds
    QTest::newRow("short write, then full")
        << quintptr(&short_then_full) << "cannot write the file: No space left on device";
    QTest::newRow("nothing written") << quintptr(&writes_nothing) << "no byte was written";
    QTest::newRow("input/output error")
        << quintptr(&io_error) << "cannot write the file: Input/output error";
    QTest::newRow("interrupted once") << quintptr(&interrupted_once) << QString();
    QTest::newRow("one byte per call") << quintptr(&one_byte_at_a_time) << QString();
}

void tst_safe_write::write_faults_leave_the_target() {
    QFETCH(quintptr, call);
    QFETCH(QString, message);
    testsupport::write_bytes(path("out.csv"), "old content");
    const std::string text(1000, 'x');
    QString error;
    {
        const WriteCallScope scope(reinterpret_cast<quorrin::WriteCall>(call));
        error = error_of([&] { write_text(path("out.csv"), text); });
    }
    QVERIFY(calls > 0);
    QCOMPARE(names_in(dir_->path()), QStringList{"out.csv"});
    if (message.isEmpty()) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(testsupport::bytes_of(path("out.csv")), QByteArray::fromStdString(text));
    } else {
        QVERIFY2(error.startsWith(path("out.csv") + ": "), qPrintable(error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QCOMPARE(testsupport::bytes_of(path("out.csv")), QByteArray("old content"));
    }
}

// The verification sees the complete file under its temporary name and can still stop it.
void tst_safe_write::refused_verification_leaves_the_target() {
    testsupport::write_bytes(path("book.xlsx"), "old book");
    QByteArray seen;
    OutputRules rules;
    rules.verify = [&](const std::filesystem::path& written) {
        seen = testsupport::bytes_of(QString::fromStdString(written.string()));
        QVERIFY(written != std::filesystem::path(path("book.xlsx").toStdString()));
        throw CatalogueError("book.xlsx: refused by its check");
    };
    const QString message = error_of([&] { write_text(path("book.xlsx"), "new book", rules); });
    QCOMPARE(message, QString("book.xlsx: refused by its check"));
    QCOMPARE(seen, QByteArray("new book"));
    QCOMPARE(testsupport::bytes_of(path("book.xlsx")), QByteArray("old book"));
    QCOMPARE(names_in(dir_->path()), QStringList{"book.xlsx"});
}

void tst_safe_write::keeps_the_mode_of_the_file_it_replaces() {
    testsupport::write_bytes(path("shared.xlsx"), "old");
    QCOMPARE(::chmod(path("shared.xlsx").toLocal8Bit().constData(), 0640), 0);
    write_text(path("shared.xlsx"), "new");
    struct stat st {};
    QCOMPARE(::stat(path("shared.xlsx").toLocal8Bit().constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));

    // A new file gets the mode any new file would: 0666 less the umask, which the
    // primitive reads without setting it.
    const struct {
        mode_t mask;
        mode_t mode;
    } cases[] = {{027, 0640}, {077, 0600}, {0, 0666}, {022, 0644}};
    const mode_t mask = ::umask(027);
    for (const auto& c : cases) {
        ::umask(c.mask);
        const int calls = umask_calls;
        const QString fresh = path(QString("fresh-%1.xlsx").arg(c.mask, 3, 8, QChar('0')));
        write_text(fresh, "new");
        // A replaced file too: its mode is kept, still without touching the mask.
        write_text(path("shared.xlsx"), "newer");
        QCOMPARE(umask_calls.load(), calls);
        QCOMPARE(::stat(fresh.toLocal8Bit().constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, c.mode);
    }
    ::umask(mask);
    QCOMPARE(::stat(path("shared.xlsx").toLocal8Bit().constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
}

// Temporaries of killed runs older than an hour go (libzip's copy beside one too); a fresh one (a
// run at work) and other files stay, whatever their age.
void tst_safe_write::sweeps_stale_temporaries() {
    const QStringList files{".points.csv.quorrin-a1B2c3",
                            ".book.xlsx.quorrin-zzzzzz",
                            ".book.xlsx.quorrin-fresh1",
                            ".notes.quorrin-",
                            "old.txt",
                            ".hidden.quorrin-abcdef.txt"};
    for (const QString& name : files) {
        testsupport::write_bytes(path(name), "left over");
    }
    const std::time_t two_hours_ago = std::time(nullptr) - 7200;
    for (const QString& name :
         {QString(".points.csv.quorrin-a1B2c3"), QString(".book.xlsx.quorrin-zzzzzz"),
          QString(".notes.quorrin-"), QString("old.txt"), QString(".hidden.quorrin-abcdef.txt")}) {
        const utimbuf times{two_hours_ago, two_hours_ago};
        QCOMPARE(::utime(path(name).toLocal8Bit().constData(), &times), 0);
    }
    // A link with our pattern, however old, is neither followed nor removed.
    QVERIFY(QFile::link("old.txt", path(".link.quorrin-qwerty")));
    const timespec link_times[2] = {{two_hours_ago, 0}, {two_hours_ago, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, path(".link.quorrin-qwerty").toLocal8Bit().constData(),
                         link_times, AT_SYMLINK_NOFOLLOW),
             0);
    write_text(path("out.csv"), "x");
    QCOMPARE(names_in(dir_->path()),
             (QStringList{".book.xlsx.quorrin-fresh1", ".hidden.quorrin-abcdef.txt",
                          ".link.quorrin-qwerty", ".notes.quorrin-", "old.txt", "out.csv"}));
}

QTEST_GUILESS_MAIN(tst_safe_write)
#include "tst_safe_write.moc"
