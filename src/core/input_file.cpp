// Opening and reading input files, and the checks that make their bytes text.
#include "core/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "core/errors.h"

namespace quorrin {

namespace {

[[noreturn]] void fail(const std::string& name, const std::string& what) {
    throw CatalogueError(name + ": " + what);
}

// Takes the error number as a value, so that errno is read before the calls that build the message
// can change it.
std::string open_error(int error) {
    if (error == ELOOP) {
        return "cannot open: a loop of symbolic links (" + std::string(std::strerror(error)) + ")";
    }
    return "cannot open: " + std::string(std::strerror(error));
}

// What a file that is not a regular file is, for the message that refuses it.
const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO (named pipe)";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a file";
}

// Run twice for each file, on the path and again on the opened descriptor. A file of exactly
// max_bytes passes.
void check_regular(const std::string& name, const struct stat& st, std::uint64_t max_bytes) {
    if (!S_ISREG(st.st_mode)) {
        fail(name, std::string("cannot open: not a regular file (") + kind_of(st.st_mode) + ")");
    }
    if (static_cast<std::uint64_t>(st.st_size) > max_bytes) {
        fail(name, "the file is larger than the limit of " + std::to_string(max_bytes) + " bytes");
    }
}

// Owns an open file descriptor and closes it on every way out, exceptions included. It cannot be
// copied, since two owners would close the same number twice. A negative number, from a failed
// open, is held but not closed.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

// The length of the UTF-8 sequence that starts at text[i], or 0 when none does there.
std::size_t sequence_length(std::string_view text, std::size_t i) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
    // tests below.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte, narrowed for some leads
    unsigned char high = 0xBF;
    // Leads start at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms. Continuation
    // bytes and leads above 0xF4 fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;   // no overlong forms
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    // Must come before the later bytes are read. The subtraction cannot wrap, since i lies inside
    // the text.
    if (text.size() - i < length) {
        return 0;
    }
    // E2 82 AC passes as a sequence of 3, while ED A0 80, a surrogate, stops here because 0xA0 is
    // above the narrowed 0x9F.
    if (byte(i + 1) < low || byte(i + 1) > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// The inputs of the running command (InputRecord). Sheets are read on worker threads, so
// every access holds the lock.
struct Inputs {
    std::mutex lock;
    // Counts rather than flags, so that records and pauses may be nested or overlap: recording
    // needs at least one record and no pause.
    int records = 0;
    int pauses = 0;
    std::vector<InputIdentity> files;
    // The files' device and inode, for the lookup of each file read: a search of the list
    // made an import of a folder of many tables quadratic (160,000 files: seconds).
    struct Identity {
        // The standard library has no hash for pairs, so the set needs this one.
        std::size_t operator()(const std::pair<dev_t, ino_t>& id) const {
            return std::hash<dev_t>{}(id.first) * 1000003 ^ std::hash<ino_t>{}(id.second);
        }
    };
    std::unordered_set<std::pair<dev_t, ino_t>, Identity> seen;
};

// One instance for the whole process, made on first use; the language guarantees that threads
// arriving together initialise it once.
Inputs& inputs() {
    static Inputs all;
    return all;
}

void record_input(const struct stat& st, const std::string& name) {
    Inputs& all = inputs();
    const std::lock_guard<std::mutex> hold(all.lock);
    if (all.records == 0 || all.pauses > 0) {
        return;
    }
    // Insertion fails for a file already seen, so one read again, or through another link, stays
    // listed once under its first name.
    if (all.seen.emplace(st.st_dev, st.st_ino).second) {
        all.files.push_back(InputIdentity{st.st_dev, st.st_ino, name});
    }
}

}  // namespace

InputRecord::InputRecord() {
    Inputs& all = inputs();
    const std::lock_guard<std::mutex> hold(all.lock);
    ++all.records;
}

InputRecord::~InputRecord() {
    Inputs& all = inputs();
    const std::lock_guard<std::mutex> hold(all.lock);
    // Only the end of the last live record forgets the inputs. Both containers must be cleared
    // together: an identity left in the set would keep its file out of the next record's list.
    if (--all.records == 0) {
        all.files.clear();
        all.seen.clear();
    }
}

// Files already recorded stay recorded. The count is shared, so a pause also covers reads that
// other threads make meanwhile.
InputRecordPause::InputRecordPause() {
    Inputs& all = inputs();
    const std::lock_guard<std::mutex> hold(all.lock);
    ++all.pauses;
}

InputRecordPause::~InputRecordPause() {
    Inputs& all = inputs();
    const std::lock_guard<std::mutex> hold(all.lock);
    --all.pauses;
}

std::vector<InputIdentity> recorded_inputs() {
    Inputs& all = inputs();
    const std::lock_guard<std::mutex> hold(all.lock);
    // The copy is made while the lock is still held, so the caller can walk it while other threads
    // go on recording.
    return all.files;
}

std::string read_input_bytes(const std::filesystem::path& path, std::uint64_t max_bytes) {
    const std::string name = path.string();
    struct stat st {};
    // Checked before opening: opening a FIFO waits for a writer.
    if (::stat(path.c_str(), &st) != 0) {
        fail(name, open_error(errno));
    }
    check_regular(name, st, max_bytes);
    // O_NONBLOCK: should the path have been replaced by a FIFO since, opening it does not
    // wait; the fstat below then refuses it.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        fail(name, open_error(errno));
    }
    if (::fstat(fd.get(), &st) != 0) {
        fail(name, "cannot read the file: " + std::string(std::strerror(errno)));
    }
    // The path may have come to name another file since the first check, so type and size are
    // tested again on what was really opened. From here on st describes that file, and its
    // identity is the one recorded.
    check_regular(name, st, max_bytes);
    // Recorded before the first byte is read, so a file whose reading fails later still counts as
    // an input.
    record_input(st, name);

    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t size = 0;
    char more[1 << 16];
    for (;;) {
        // Into place up to the size fstat gave, then in small pieces, since the file may
        // have grown meanwhile: nothing beyond the limit is ever held.
        const bool in_place = size < bytes.size();
        char* into = in_place ? bytes.data() + size : more;
        // Never 0: a read into no room would return 0 and pass for the end of the file. This is
        // why a full buffer switches to the small one, even when the file has not grown.
        const std::size_t room = in_place ? bytes.size() - size : sizeof more;
        const ssize_t n = ::read(fd.get(), into, room);
        if (n < 0) {
            // A signal interrupted the call before it read anything, so the same read is tried
            // again.
            if (errno == EINTR) {
                continue;
            }
            fail(name, "cannot read the file: " + std::string(std::strerror(errno)));
        }
        if (n == 0) {
            break;
        }
        // Appending lengthens bytes by n just as size grows below, so the two stay equal and later
        // reads keep using the small buffer.
        if (!in_place) {
            bytes.append(more, static_cast<std::size_t>(n));
        }
        size += static_cast<std::size_t>(n);
        if (size > max_bytes) {
            fail(name,
                 "the file is larger than the limit of " + std::to_string(max_bytes) + " bytes");
        }
    }
    // Matters when the file shrank after fstat: if that gave 100 bytes and 60 were read, the 40
    // zero bytes left over are cut off.
    bytes.resize(size);
    return bytes;
}

std::size_t valid_utf8_prefix(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        // ASCII bytes are stepped over here without the sequence check; NUL is kept out of this
        // range so that it ends the prefix below.
        if (c >= 0x01 && c < 0x80) {
            ++i;
            continue;
        }
        if (c == 0) {
            return i;
        }
        const std::size_t length = sequence_length(text, i);
        if (length == 0) {
            return i;
        }
        i += length;
    }
    return n;
}

// Neither 0xFF nor 0xFE can occur in UTF-8, so valid UTF-8 text is not mistaken for UTF-16.
bool is_utf16_text(std::string_view bytes) {
    return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

std::string_view checked_text(std::string_view bytes, const std::string& display_name,
                              std::size_t max_line) {
    if (is_utf16_text(bytes)) {
        throw CatalogueError(line_location(display_name, 1) +
                             ": the text is UTF-16 (it starts with a UTF-16 byte order mark); "
                             "save it as UTF-8 and try again");
    }
    // Removed before lines are measured, so the mark does not count towards the first line's
    // length. The result is a view into the caller's bytes, which must outlive it.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    const std::size_t valid = valid_utf8_prefix(bytes);
    auto fail_at = [&](std::size_t line, const std::string& what) {
        throw CatalogueError(line_location(display_name, line) + ": " + what);
    };
    const std::string too_long =
        "the line is longer than the limit of " + std::to_string(max_line) + " bytes";
    // Lines and their lengths over the valid part, up to the line of the first bad byte.
    std::size_t line = 1;
    std::size_t line_start = 0;
    // When no line feed is left, find returns npos, which is above valid and ends the loop. Line
    // feeds after the first bad byte are not counted either, so line ends as the number of the
    // line that holds it.
    for (std::size_t at = bytes.find('\n'); at < valid; at = bytes.find('\n', at + 1)) {
        // A carriage return before the line feed belongs to the line end: in "ab\r\ncd" the feed
        // is at 3, end is 2 and the next line starts at 4. The first test keeps an empty line from
        // looking back into the line before.
        const std::size_t end = at > line_start && bytes[at - 1] == '\r' ? at - 1 : at;
        if (end - line_start > max_line) {
            fail_at(line, too_long);
        }
        ++line;
        line_start = at + 1;
    }
    // Covers what follows the last line feed counted: a final line without one, or the start of
    // the line with the bad byte. If that part is already too long, the length is reported instead
    // of the byte.
    if (valid - line_start > max_line) {
        fail_at(line, too_long);
    }
    if (valid < bytes.size()) {
        fail_at(line, bytes[valid] == '\0'
                          ? "a NUL byte, which text never holds (is it a binary file?)"
                          : "bytes that are not UTF-8 text (is the file in another encoding? "
                            "save it as UTF-8)");
    }
    return bytes;
}

std::string read_input_text(const std::filesystem::path& path, std::uint64_t max_bytes,
                            std::size_t max_line) {
    std::string bytes = read_input_bytes(path, max_bytes);
    // The view points into bytes, so only its length is kept, and the view is gone before erase
    // moves the text. The difference is 3 with a byte order mark and 0 without.
    const std::size_t skipped = bytes.size() - checked_text(bytes, path.string(), max_line).size();
    bytes.erase(0, skipped);
    return bytes;
}

void check_input_name(std::string_view name, const std::string& display_name) {
    const std::size_t valid = valid_utf8_prefix(name);
    // An empty name passes, as its valid prefix is the whole of it.
    if (valid == name.size()) {
        return;
    }
    fail(display_name, name[valid] == '\0'
                           ? "the file's name holds a NUL byte"
                           : "the file's name is not UTF-8 text (rename the file in UTF-8)");
}

std::vector<std::filesystem::path> files_of_path(
    const std::filesystem::path& path,
    const std::function<bool(const std::filesystem::path&)>& take) {
    namespace fs = std::filesystem;
    const auto fail = [&](const std::string& what) {
        throw CatalogueError(path.string() + ": " + what);
    };
    // The overloads that take an error code do not throw filesystem_error for a failed call, so
    // failures can be worded as CatalogueError.
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec && ec.value() == ELOOP) {
        fail("cannot open: a loop of symbolic links (" + ec.message() + ")");
    }
    // Tested before the general error, because a missing path may set the error code as well.
    if (status.type() == fs::file_type::not_found) {
        fail("no such file or folder");
    }
    if (ec) {
        fail("cannot open: " + ec.message());
    }
    // A path given directly is returned without asking take, and without a check that it is a
    // regular file; read_input_bytes makes that check.
    if (!fs::is_directory(status)) {
        return {path};
    }
    std::vector<fs::path> out;
    fs::recursive_directory_iterator it(path, ec), end;
    // By default the walk does not enter folders through symbolic links, so a link to a parent
    // folder cannot make it endless. A link to a regular file does count as one.
    for (; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && take(it->path())) {
            out.push_back(it->path());
        }
    }
    // A failed step also ends the loop, so the error is looked at here to keep a partial list from
    // passing as complete.
    if (ec) {
        fail("cannot list the folder: " + ec.message());
    }
    // The walk's order is unspecified; sorting makes the result the same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace quorrin
