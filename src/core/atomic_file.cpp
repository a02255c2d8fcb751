#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "core/errors.h"

namespace quorrin {

namespace {

[[noreturn]] void fail(const std::filesystem::path& target, const std::string& what) {
    throw CatalogueError(target.string() + ": " + what);
}

// Removes the temporary file on every way out except a completed rename.
struct TemporaryFile {
    std::filesystem::path path;
    bool keep = false;
    ~TemporaryFile() {
        if (!keep && !path.empty()) {
            ::unlink(path.c_str());
        }
    }
};

}  // namespace

void write_file_atomically(
    const std::filesystem::path& target,
    const std::function<void(const std::filesystem::path& temporary)>& write_to) {
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    // A hidden name in the same folder: rename(2) is atomic only within one file system.
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        fail(target, std::string("cannot create a file in ") + folder.string() + ": " +
                         std::strerror(errno));
    }
    TemporaryFile temporary{pattern};
    // mkstemp creates the file for its owner only; give it the mode a new file would have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);

    write_to(temporary.path);

    // The content must be on disk before the name points at it.
    const int sync_fd = ::open(temporary.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (sync_fd < 0 || ::fsync(sync_fd) != 0) {
        const std::string reason = std::strerror(errno);
        if (sync_fd >= 0) {
            ::close(sync_fd);
        }
        fail(target, "cannot complete the file: " + reason);
    }
    ::close(sync_fd);
    if (::rename(temporary.path.c_str(), target.c_str()) != 0) {
        fail(target, std::string("cannot put the file in place: ") + std::strerror(errno));
    }
    temporary.keep = true;
}

}  // namespace quorrin
