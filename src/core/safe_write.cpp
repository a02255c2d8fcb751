#include "core/safe_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <vector>

#include "core/errors.h"
#include "core/input_file.h"

namespace quorrin {

namespace {

std::atomic<WriteCall> write_call{nullptr};

ssize_t write_some(int fd, const void* data, std::size_t size) {
    const WriteCall call = write_call.load();
    return call != nullptr ? call(fd, data, size) : ::write(fd, data, size);
}

// The longest chain of symbolic links followed, as the kernel's own limit (MAXSYMLINKS).
constexpr int max_link_hops = 40;

// A name of the target's folder stays within NAME_MAX with the marker and the six random
// characters added.
constexpr std::size_t max_name_in_temporary = 200;

std::string reason() {
    return std::strerror(errno);
}

const char* file_kind(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO (named pipe)";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a regular file";
}

std::filesystem::path folder_of(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Whether name is one of our temporary files, ".<name>.quorrin-XXXXXX", or the copy that
// libzip makes beside one while it rewrites it in place, ".<name>.quorrin-XXXXXX.XXXXXX".
bool is_temporary_name(std::string_view name) {
    constexpr std::size_t random = 6;
    if (name.empty() || name.front() != '.') {
        return false;
    }
    const auto ends_with_marker = [&](std::string_view text) {
        return text.size() >= 1 + temporary_marker.size() + random &&
               text.substr(text.size() - random - temporary_marker.size(),
                           temporary_marker.size()) == temporary_marker;
    };
    if (ends_with_marker(name)) {
        return true;
    }
    return name.size() > random + 1 && name[name.size() - random - 1] == '.' &&
           ends_with_marker(name.substr(0, name.size() - random - 1));
}

// The start of every temporary file's name for a file named name: ".<name>.quorrin-".
std::string temporary_prefix(const std::string& name) {
    return "." + name.substr(0, std::min(name.size(), max_name_in_temporary)) +
           std::string(temporary_marker);
}

// Removes temporary files of killed runs from folder: those whose names start with prefix
// (all of our pattern for an empty one) and whose last change is before cutoff. Best effort:
// a file that cannot be removed is left for the next time, and nothing but regular files of
// our pattern is touched (links are not followed), never one the command has read.
void sweep_temporaries(const std::filesystem::path& folder, std::string_view prefix,
                       std::time_t cutoff) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) {
        return;
    }
    const std::vector<InputIdentity> inputs = recorded_inputs();
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (!is_temporary_name(name) || !name.starts_with(prefix)) {
            continue;
        }
        struct stat st {};
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_mtime >= cutoff) {
            continue;
        }
        if (std::any_of(inputs.begin(), inputs.end(), [&](const InputIdentity& input) {
                return input.device == st.st_dev && input.inode == st.st_ino;
            })) {
            continue;
        }
        ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
    }
}

// The leftovers of any target in folder, once older than stale_temporary_age: a run that
// still writes one keeps changing it or is done within that time.
void sweep_stale_temporaries(const std::filesystem::path& folder) {
    sweep_temporaries(folder, "", std::time(nullptr) - stale_temporary_age.count());
}

// The process's file mode creation mask, read from /proc/self/status. umask(2) cannot
// read it without setting it, and setting it, even for a moment, would change the mode of
// a file another thread creates meanwhile (the workbook reader runs worker threads). Where
// the line cannot be read, 022, Debian's default.
mode_t creation_mask() {
    constexpr mode_t fallback = 022;
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return fallback;
    }
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    constexpr std::string_view key = "\nUmask:";
    const std::size_t at = text.find(key);
    if (at == std::string::npos) {
        return fallback;
    }
    std::size_t i = at + key.size();
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    mode_t mask = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '7' && digits < 4; ++i, ++digits) {
        mask = static_cast<mode_t>(mask * 8 + static_cast<mode_t>(text[i] - '0'));
    }
    return digits > 0 ? mask & 0777 : fallback;
}

// The mode a new file gets: 0666 less the creation mask.
mode_t new_file_mode() {
    return 0666 & ~creation_mask();
}

}  // namespace

WriteCall set_output_write_call(WriteCall call) {
    return write_call.exchange(call);
}

void sweep_temporaries_of(const std::filesystem::path& target) {
    // Every one, whatever its age: a file changed within this second counts as well.
    sweep_temporaries(folder_of(target), temporary_prefix(target.filename().string()),
                      std::numeric_limits<std::time_t>::max());
}

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

OutputFile::OutputFile(const std::filesystem::path& target, const OutputRules& rules)
    : target_(target), verify_(rules.verify) {
    if (target.empty()) {
        throw InputError("an empty name was given for a file to write");
    }
    // Follow the links to the file that will really be replaced.
    destination_ = target;
    struct stat st {};
    bool exists = false;
    for (int hops = 0;; ++hops) {
        if (::lstat(destination_.c_str(), &st) != 0) {
            // A missing folder is told when the temporary file cannot be made in it.
            if (errno != ENOENT && errno != ENOTDIR) {
                fail("cannot look at the file: " + reason());
            }
            break;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            break;
        }
        if (!rules.follow_links) {
            break;  // the link is replaced as if no file were there
        }
        if (hops == max_link_hops) {
            fail(
                "too many levels of symbolic links (the link loops back on itself or its "
                "chain is longer than " +
                std::to_string(max_link_hops) + "); nothing written");
        }
        std::vector<char> text(PATH_MAX + 1);
        const ssize_t n = ::readlink(destination_.c_str(), text.data(), text.size());
        if (n < 0 || static_cast<std::size_t>(n) >= text.size()) {
            fail("cannot read the symbolic link " + destination_.string());
        }
        const std::filesystem::path link(std::string(text.data(), static_cast<std::size_t>(n)));
        destination_ = link.is_absolute() ? link : folder_of(destination_) / link;
    }
    const std::string named =
        destination_ == target_ ? std::string() : " (a link to " + destination_.string() + ")";
    mode_ = new_file_mode();
    if (exists) {
        if (!S_ISREG(st.st_mode)) {
            fail(std::string("is ") + file_kind(st.st_mode) + named +
                 ", not a regular file; nothing written");
        }
        if ((st.st_mode & 0222) == 0) {
            fail("the file" + named +
                 " is read-only; nothing written (make it writable first to replace it)");
        }
        for (const std::filesystem::path& input : rules.inputs) {
            struct stat si {};
            if (::stat(input.c_str(), &si) == 0 && si.st_dev == st.st_dev &&
                si.st_ino == st.st_ino) {
                fail("is also an input of this command (" + input.string() +
                     "); nothing written, choose another output");
            }
        }
        for (const InputIdentity& input : recorded_inputs()) {
            if (input.device == st.st_dev && input.inode == st.st_ino) {
                fail("is also an input of this command (" + input.name +
                     "); nothing written, choose another output");
            }
        }
        mode_ = st.st_mode & 07777;
    }

    const std::filesystem::path folder = folder_of(destination_);
    sweep_stale_temporaries(folder);
    // A hidden name in the same folder: rename(2) is atomic only within one file system.
    std::string pattern =
        (folder / (temporary_prefix(destination_.filename().string()) + "XXXXXX")).string();
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
        fail("cannot create a file in " + folder.string() + ": " + reason() + "; nothing written");
    }
    temporary_ = pattern;
    if (exists) {
        // Keep the owner and group of the file replaced where we may (as root); otherwise the
        // new file is ours, as any new file would be.
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
            [[maybe_unused]] const int kept = ::fchown(fd_, st.st_uid, st.st_gid);
        }
    }
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!committed_ && !temporary_.empty()) {
        ::unlink(temporary_.c_str());
    }
}

void OutputFile::fail(const std::string& what) const {
    throw IoError(target_.string() + ": " + what);
}

void OutputFile::write(std::string_view bytes) {
    if (fd_ < 0) {
        fail("written after it was completed");
    }
    while (!bytes.empty()) {
        const ssize_t n = write_some(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            fail("cannot write the file: " + reason() + "; the file is unchanged");
        }
        if (n == 0) {
            fail(
                "cannot write the file: no byte was written (is the file system full?); the "
                "file is unchanged");
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void OutputFile::copy_from(const std::filesystem::path& source) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (in < 0) {
        throw IoError(source.string() + ": cannot open the file: " + reason());
    }
    const std::unique_ptr<int, void (*)(int*)> closer(new int(in), [](int* fd) {
        ::close(*fd);
        delete fd;
    });
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        throw IoError(source.string() + ": not a regular file; nothing copied");
    }
    std::vector<char> buffer(1 << 20);
    off_t copied = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw IoError(source.string() + ": cannot read the file: " + reason());
        }
        if (n == 0) {
            break;
        }
        write(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        copied += n;
    }
    if (copied != st.st_size) {
        throw IoError(source.string() + ": the file changed while it was copied; " +
                      target_.string() + " is unchanged");
    }
}

void OutputFile::finish() {
    if (finished_) {
        return;
    }
    if (fd_ >= 0) {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            fail("cannot complete the file: " + reason() + "; the file is unchanged");
        }
    }
    // The content must be on disk before the name points at it. Opened again by name: a
    // library writing the file by name may have replaced it (libzip renames its own copy
    // over the file it rewrites).
    const int fd = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const std::string why = reason();
        if (fd >= 0) {
            ::close(fd);
        }
        fail("cannot complete the file: " + why + "; the file is unchanged");
    }
    ::close(fd);
    if (verify_) {
        // The command's own output read back: not an input.
        const InputRecordPause own_output;
        verify_(temporary_);
    }
    finished_ = true;
}

void OutputFile::commit() {
    finish();
    // The temporary is made with mode 0600 (mkostemp), so that nobody reads it half
    // written; the mode it keeps is set on the file now under its name (a library writing
    // by name may have replaced the file), through a descriptor, never following a link.
    const int fd = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 || ::fchmod(fd, mode_) != 0) {
        const std::string why = reason();
        if (fd >= 0) {
            ::close(fd);
        }
        fail("cannot set the file's mode: " + why + "; the file is unchanged");
    }
    ::close(fd);
    if (::rename(temporary_.c_str(), destination_.c_str()) != 0) {
        fail("cannot put the file in place: " + reason() + "; the file is unchanged");
    }
    committed_ = true;
    // The rename itself to disk. Its failure is not reported: the new file is in place and
    // whole either way, only its survival of a power cut is less certain.
    const int folder = ::open(folder_of(destination_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

void write_file_safely(const std::filesystem::path& target,
                       const std::function<void(OutputFile& file)>& fill,
                       const OutputRules& rules) {
    OutputFile file(target, rules);
    fill(file);
    file.commit();
}

}  // namespace quorrin
