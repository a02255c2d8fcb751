// install BOOK | install --shipped: puts a catalogue that passes the check in place of the one
// the window reads, keeping the previous one beside it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "cli/check_output.h"
#include "cli/commands.h"
#include "cli/common.h"
#include "cli/options.h"
#include "core/catalogue/checks/checks.h"
#include "core/catalogue/checks/written_book.h"
#include "core/errors.h"
#include "core/safe_write.h"
#include "gui/state/startup_design.h"

namespace quorrin::cli {

namespace {

// Held by every install while it works, so that two installs never interleave: each one's
// "previous catalogue" is the one it really replaced. The file stays; removing a lock file
// would let a third install lock a new file while the second still holds the old one.
constexpr const char* lock_file_name = ".PROP_DATA.xlsx.lock";

struct InstallOptions {
    std::string book;
    bool shipped = false;
};

class InstallLock {
  public:
    explicit InstallLock(const std::filesystem::path& folder) {
        const std::filesystem::path path = folder / lock_file_name;
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd_ < 0) {
            throw IoError(path.string() + ": cannot open the install lock: " +
                          std::strerror(errno) + "; nothing installed");
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                const std::string why = std::strerror(errno);
                ::close(fd_);
                throw IoError(path.string() + ": cannot take the install lock: " + why +
                              "; nothing installed");
            }
        }
    }
    ~InstallLock() { ::close(fd_); }
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;

  private:
    int fd_ = -1;
};

// The file a path names once every symbolic link on the way is followed; the path itself
// when it is no link. A dangling link gives the path it points to.
std::filesystem::path link_target(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
        return path;
    }
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
    if (ec) {
        throw IoError(path.string() + ": cannot follow the link: " + ec.message() +
                      "; nothing installed");
    }
    return resolved;
}

// Throws IoErrorWithAdvice saying why folder cannot be written, and how to install there.
void refuse_unwritable(const std::filesystem::path& folder) {
    if (::access(folder.c_str(), W_OK) == 0) {
        return;
    }
    const int error = errno;
    const std::string message = "cannot write in " + folder.string() +
                                ", the folder of the window's catalogue: " + std::strerror(error) +
                                "; nothing installed";
    std::string advice;
    if ((error == EACCES || error == EPERM) && ::geteuid() != 0) {
        advice =
            "the folder belongs to another user; install as that user, for instance with sudo: "
            "sudo " +
            running_program() + " install ...";
    }
    throw IoErrorWithAdvice(message, advice);
}

// A file that install may swap with another: a regular file, not a link, with write
// permission. Throws IoError naming it otherwise.
mode_t swappable_mode(const std::filesystem::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
        throw IoError(file.string() + ": " + std::strerror(errno) + "; nothing installed");
    }
    if (!S_ISREG(st.st_mode)) {
        throw IoError(file.string() + ": not a regular file (a link?); nothing installed");
    }
    if ((st.st_mode & 0222) == 0) {
        throw IoError(file.string() +
                      ": the file is read-only; nothing installed (make it writable "
                      "first to replace it)");
    }
    return st.st_mode & 07777;
}

// Installing the backup itself: the installed catalogue and the backup trade places in one
// step (rename(2) with RENAME_EXCHANGE), so neither is lost at any moment, and the modes
// stay with the names.
void swap_with_backup(const std::filesystem::path& target, const std::filesystem::path& backup) {
    const mode_t target_mode = swappable_mode(target);
    const mode_t backup_mode = swappable_mode(backup);
    if (::renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, backup.c_str(), RENAME_EXCHANGE) != 0) {
        throw IoError(backup.string() + ": cannot swap it with " + target.string() + ": " +
                      std::strerror(errno) +
                      "; nothing installed. To go back to it, install a copy of it (cp " +
                      backup.string() +
                      " previous.xlsx), or the shipped catalogue with install --shipped");
    }
    const auto undo = [&] {
        ::renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, backup.c_str(), RENAME_EXCHANGE);
    };
    try {
        if (::chmod(target.c_str(), target_mode) != 0 ||
            ::chmod(backup.c_str(), backup_mode) != 0) {
            throw IoError(target.string() + ": cannot keep its mode: " + std::strerror(errno) +
                          "; nothing installed");
        }
        refuse_unless_window_opens(target, target, startup_design_point());
    } catch (...) {
        undo();
        ::chmod(target.c_str(), target_mode);
        ::chmod(backup.c_str(), backup_mode);
        throw;
    }
    const int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

// Copies source over target, keeping the one it replaces as backup. The copy is read back
// by the window's reader and checked before anything is renamed; backup is written next,
// and the new catalogue is put in place last.
void copy_in(const std::filesystem::path& source, const std::filesystem::path& target,
             const std::filesystem::path& backup, bool had_previous) {
    OutputFile installed(target,
                         catalogue_output_rules(target, {source, backup}, startup_design_point()));
    installed.copy_from(source);
    installed.finish();
    if (had_previous) {
        write_file_safely(
            backup, [&](OutputFile& file) { file.copy_from(target); },
            OutputRules{.inputs = {target}, .follow_links = false, .verify = {}});
    }
    installed.commit();
}

}  // namespace

void add_install_command(CLI::App& tool) {
    auto options = std::make_shared<InstallOptions>();
    CLI::App* command = tool.add_subcommand(
        "install",
        "Checks BOOK and, when it passes, makes it the catalogue that quorrin beside this "
        "program reads, keeping the previous one as PROP_DATA.xlsx.bak. A book that fails "
        "changes nothing. Installing PROP_DATA.xlsx.bak itself swaps the two back; "
        "--shipped puts back the catalogue shipped with the program (PROP_DATA.shipped.xlsx).");
    CLI::Option* book =
        command->add_option("BOOK", options->book, "the catalogue workbook to install");
    CLI::Option* shipped =
        command->add_flag("--shipped", options->shipped,
                          "install the shipped catalogue, kept read-only beside the installed one");
    (void)shipped;
    command->callback([options, book, command] {
        check_option_rules(*command, OptionRules{{{"BOOK", "--shipped"}}, {}});
        if (book->count() == 0 && !options->shipped) {
            throw CLI::RequiredError("BOOK or --shipped");
        }
        // The catalogue the window reads may be a symbolic link (the Debian package's points
        // into /var/lib/quorrin): the install replaces the file it leads to, and its backup
        // and lock lie beside that file, never beside the link.
        const std::filesystem::path window_catalogue = installed_catalogue();
        const std::filesystem::path target = link_target(window_catalogue);
        const std::filesystem::path folder = target.parent_path();
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) {
            throw IoError(folder.string() +
                          ": no resource directory beside this program; nothing installed");
        }
        refuse_unwritable(folder);
        const std::filesystem::path source =
            options->shipped ? window_catalogue.parent_path() / shipped_catalogue_name
                             : std::filesystem::path(options->book);
        if (options->shipped && !std::filesystem::is_regular_file(source, ec)) {
            throw IoError(source.string() +
                          ": no shipped catalogue beside the installed one; nothing installed");
        }

        const CheckReport report = check_catalogue(source, startup_design_point());
        print_check_text(std::cerr, source.string(), report, false);
        if (!report.passed(false)) {
            throw CatalogueError(source.string() + " is not installed; " + target.string() +
                                 " is unchanged");
        }

        const InstallLock lock(folder);
        std::filesystem::path backup = target;
        backup += ".bak";
        // Under the lock no other install writes these two: the temporary files of theirs
        // that are left are those of installs killed on the way, whatever their age.
        sweep_temporaries_of(target);
        sweep_temporaries_of(backup);
        if (same_file(source, target)) {
            std::cerr << "quorrin-catalogue: " << source.string()
                      << " is the installed catalogue already; nothing changed\n";
            return;
        }
        struct stat st {};
        const bool had_previous = ::lstat(target.c_str(), &st) == 0;
        if (had_previous && same_file(source, backup)) {
            swap_with_backup(target, backup);
            std::cerr << "quorrin-catalogue: restored " << backup.string() << " as "
                      << target.string() << "; the catalogue it replaced is kept as "
                      << backup.string() << '\n';
            return;
        }
        copy_in(source, target, backup, had_previous);
        std::cerr << "quorrin-catalogue: installed "
                  << (options->shipped ? "the shipped catalogue " + source.string()
                                       : source.string())
                  << " as " << target.string();
        if (had_previous) {
            std::cerr << "; the previous catalogue is kept as " << backup.string();
        }
        std::cerr << '\n';
    });
}

}  // namespace quorrin::cli
