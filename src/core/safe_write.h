#pragma once

// The one way the program writes a file. Readers of the target only ever see its old content
// or the whole new one, and a failure of any kind leaves the target as it was:
//  - the content goes to a temporary file in the target's own folder, every write checked
//    (a short write is an error), then fsync'd and closed, both checked, and only then
//    renamed over the target;
//  - a target that exists and is not a regular file (a device, a FIFO, a folder, a socket)
//    is refused, as is one without any write permission and one that is the same file
//    (device and inode) as an input of the command: one of rules.inputs or any file the
//    command has read (InputRecord, input_file.h), whichever way it was named;
//  - a symbolic link is written through: its final target is replaced, the link stays
//    (unless rules.follow_links is false: then the link itself is replaced);
//  - the temporary file is made with mode 0600 and, once complete, given the mode the file
//    keeps: that of the file it replaces, or for a new file 0666 less the umask, which is
//    read, never set (other threads may be creating files meanwhile); the temporary file is
//    removed on every error;
//  - temporary files of this pattern left in the folder by a killed run (and the copy
//    libzip makes beside one), older than stale_temporary_age, are removed before a new one
//    is made; a writer that holds a lock of its own sweeps its target's at once
//    (sweep_temporaries_of).
// Every error is an IoError whose message leads with the target's name (an empty name is
// an InputError; a rule's verify may throw its own kind).

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrin {

// Temporary files older than this are taken for leftovers of a killed run.
inline constexpr std::chrono::seconds stale_temporary_age{3600};

// What every temporary file's name ends with before its six random characters:
// ".<target name>.quorrin-XXXXXX".
inline constexpr std::string_view temporary_marker = ".quorrin-";

// What a write must respect besides the target itself.
struct OutputRules {
    // Files the command reads besides those recorded as read (InputRecord): the output may
    // be none of them (compared by device and inode).
    std::vector<std::filesystem::path> inputs;
    // Whether a target that is a symbolic link is written through (its final target is
    // replaced). When false the link itself is replaced by the new file: for a file that is
    // the program's own, such as a backup, which a link must not redirect into a user's file.
    bool follow_links = true;
    // Runs on the complete temporary file before it replaces the target; throws to refuse it.
    std::function<void(const std::filesystem::path& written)> verify;
};

// One file being written. Made for a target, filled through write() / copy_from() or by a
// library writing to temporary() by name, then put in place by commit(). Destroyed without a
// commit, it removes its temporary file and the target is untouched. Several OutputFiles can
// be filled first and committed one after another, so that no rename happens before every
// file's content is safely written.
class OutputFile {
  public:
    // Checks the target (see above) and creates the temporary file.
    OutputFile(const std::filesystem::path& target, const OutputRules& rules = {});
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The target as given, for messages.
    const std::filesystem::path& target() const { return target_; }
    // The file that will be replaced: the target with its symbolic links followed.
    const std::filesystem::path& destination() const { return destination_; }
    // The temporary file, for a library that writes a file by name.
    const std::filesystem::path& temporary() const { return temporary_; }

    // Appends bytes; every write(2) is checked and retried until all are written.
    void write(std::string_view bytes);
    // Appends the whole content of a regular file.
    void copy_from(const std::filesystem::path& source);

    // Completes the temporary file: fsync and close, then rules.verify. Called by commit()
    // when not called before.
    void finish();
    // Renames the temporary file over the destination and syncs the folder.
    void commit();

  private:
    [[noreturn]] void fail(const std::string& what) const;

    std::filesystem::path target_;
    std::filesystem::path destination_;
    std::filesystem::path temporary_;
    std::function<void(const std::filesystem::path&)> verify_;
    mode_t mode_ = 0;
    int fd_ = -1;
    bool finished_ = false;
    bool committed_ = false;
};

// Writes one file: fill gets the OutputFile, then it is finished and committed.
void write_file_safely(const std::filesystem::path& target,
                       const std::function<void(OutputFile& file)>& fill,
                       const OutputRules& rules = {});

// Removes every temporary file of target's name (and libzip's copies beside them) from its
// folder, whatever their age: for a caller that holds a lock under which it alone writes
// target, so that whatever such files remain are leftovers of a killed run. The target's
// symbolic links are not followed: target names the file that is replaced.
void sweep_temporaries_of(const std::filesystem::path& target);

// Whether two paths name the same existing file (device and inode, links followed).
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// For tests: every write(2) of an OutputFile goes through this function, ::write unless set.
// Passing nullptr restores ::write. Returns the one it replaces.
using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t size);
WriteCall set_output_write_call(WriteCall call);

}  // namespace quorrin
