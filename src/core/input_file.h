#pragma once

// The one way the program reads an input file (catalogue workbooks, UIUC files, test-stand
// and exported CSV tables): only regular files are opened, and only up to a size limit.
// Text inputs are also checked as text: UTF-8 throughout, no NUL byte, no line beyond a
// length limit. Every refusal is a CatalogueError whose message starts with the file's name.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrin {

// Inputs larger than this (1 GiB) are refused unread: far above any catalogue or
// measurement file, and low enough that reading one stays within a few times its size.
inline constexpr std::uint64_t max_input_bytes = std::uint64_t{1} << 30;

// Text lines longer than this (1 MiB) are refused: no table row or run file line comes
// near it, and the parsers behind never meet an unbounded line.
inline constexpr std::size_t max_line_bytes = std::size_t{1} << 20;

// The identity of a file that was read: its device and inode as opened, and the name it
// was read by (for messages).
struct InputIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;
};

// While one lives, every file that read_input_bytes opens is recorded as an input of the
// running command, however it was named (given, found in a folder, reached through a link):
// the safe-write primitive (safe_write.h) refuses to write onto any of them. A command of
// the tool runs inside one; without one nothing is recorded.
class InputRecord {
  public:
    InputRecord();
    ~InputRecord();
    InputRecord(const InputRecord&) = delete;
    InputRecord& operator=(const InputRecord&) = delete;
};

// While one lives, files read are not recorded: a file the command wrote itself, read back
// to check it, is an output and no input.
class InputRecordPause {
  public:
    InputRecordPause();
    ~InputRecordPause();
    InputRecordPause(const InputRecordPause&) = delete;
    InputRecordPause& operator=(const InputRecordPause&) = delete;
};

// The inputs recorded so far, in the order first read; empty without a live InputRecord.
std::vector<InputIdentity> recorded_inputs();

// The bytes of the file at path, whole. Refused before anything is opened: a path that
// does not exist or cannot be reached (a loop of symbolic links is named as such), and
// one that is not a regular file (a folder, FIFO, device or socket), so that nothing
// blocks on a pipe or reads a device without end. A file beyond max_bytes is refused
// with the limit; a file that grows beyond it while being read is refused too. The file is
// recorded as an input (InputRecord).
std::string read_input_bytes(const std::filesystem::path& path,
                             std::uint64_t max_bytes = max_input_bytes);

// Whether bytes start with a UTF-16 byte order mark (either byte order).
bool is_utf16_text(std::string_view bytes);

// Checks bytes as text and returns them without a leading UTF-8 byte order mark.
// Refused, naming display_name and the line (counted from 1): text that starts with a
// UTF-16 byte order mark, a byte sequence that is not UTF-8 (overlong forms, surrogates
// and code points beyond U+10FFFF included), a NUL byte, and a line longer than max_line
// bytes (its line end not counted).
std::string_view checked_text(std::string_view bytes, const std::string& display_name,
                              std::size_t max_line = max_line_bytes);

// read_input_bytes, then checked_text: the file's text without a byte order mark.
std::string read_input_text(const std::filesystem::path& path,
                            std::uint64_t max_bytes = max_input_bytes,
                            std::size_t max_line = max_line_bytes);

// The length of the longest prefix of text that is valid UTF-8 and holds no NUL byte.
std::size_t valid_utf8_prefix(std::string_view text);

// Checks a name taken from the file system (a file's name that becomes a propeller's
// family): refused, naming the file, when it is not UTF-8 or holds a NUL byte.
void check_input_name(std::string_view name, const std::string& display_name);

// The input files of one PATH argument: the path itself when it is no folder, else the
// regular files below the folder at any depth that take accepts, in path order. A path
// that does not exist, a loop of symbolic links and a folder that cannot be listed are
// refused with the path's name.
std::vector<std::filesystem::path> files_of_path(
    const std::filesystem::path& path,
    const std::function<bool(const std::filesystem::path&)>& take);

}  // namespace quorrin
