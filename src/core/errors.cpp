#include "core/errors.h"

#include <execinfo.h>

namespace quorrin {

namespace {
constexpr int max_frames = 64;
}

Error::Error(const std::string& message) : std::runtime_error(message) {
    // Only the return addresses are taken here (cheap); they are turned into names when a
    // report is written, which for most errors is never.
    void* buffer[max_frames];
    const int n = ::backtrace(buffer, max_frames);
    frames_.assign(buffer, buffer + (n > 0 ? n : 0));
}

std::string sheet_location(const std::string& sheet, std::size_t row) {
    return "sheet \"" + sheet + "\", row " + std::to_string(row);
}

std::string line_location(const std::string& file, std::size_t line) {
    return file + ":" + std::to_string(line);
}

}  // namespace quorrin
