/*
 * Turns an exception into report text. For an Error, the addresses its constructor captured are
 * resolved to source files and function names only here, filtered to our own code and cut to the
 * depth limit; the kind and message then close the text. Other exceptions carry no addresses, so
 * they yield the last line alone. The depth limit is one value shared by all reports, and a change
 * takes effect from the next report formatted.
 */
#include "core/error_report.h"

#include <cxxabi.h>

#include <boost/stacktrace/frame.hpp>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/errors.h"

#ifndef QUORRIN_SOURCE_DIR
#define QUORRIN_SOURCE_DIR "/"
#endif

namespace quorrin {

namespace {

int depth_limit = -1;  // negative: unlimited

std::string demangled(const char* mangled) {
    int status = 0;
    // The demangler allocates its result with malloc, so free must release it, not delete. On
    // failure it returns null, and the mangled name is used unchanged.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

std::string kind_of(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error)) {
        return own->kind();
    }
    return demangled(typeid(error).name());
}

// The frames worth showing: code of our own (its source files lie in our source tree),
// outermost first, without the error's own constructor.
std::vector<std::string> helpful_frames(const Error& error) {
    std::vector<std::string> lines;
    for (void* address : error.frames()) {
        // A return address points just past the call; step back into the calling line.
        const boost::stacktrace::frame frame(
            reinterpret_cast<boost::stacktrace::frame::native_frame_ptr_t>(
                reinterpret_cast<std::uintptr_t>(address) - 1));
        const std::string file = frame.source_file();
        // Searching backwards from position 0 tests the start of the path only. A frame without
        // known source has an empty file name and drops out here.
        if (file.rfind(QUORRIN_SOURCE_DIR, 0) != 0) {
            continue;
        }
        const std::string name = frame.name();
        if (name.find("quorrin::Error::Error") != std::string::npos ||
            file.find("/errors.cpp") != std::string::npos ||
            file.find("/errors.h") != std::string::npos) {
            continue;
        }
        std::ostringstream line;
        line << "  File \"" << file << "\", line " << frame.source_line() << ", in " << name;
        lines.push_back(line.str());
    }
    // Captured innermost first; reports read outermost first.
    return {lines.rbegin(), lines.rend()};
}

}  // namespace

void set_trace_depth(int depth) {
    depth_limit = depth;
}
int trace_depth() {
    return depth_limit;
}

std::string format_error_report(const std::exception& error) {
    std::ostringstream report;
    // A limit of 0 skips the lookup of symbols altogether, not just its output.
    if (depth_limit != 0) {
        if (const auto* own = dynamic_cast<const Error*>(&error)) {
            std::vector<std::string> frames = helpful_frames(*own);
            // The innermost frames are kept, nearest to where the error arose: of 5 frames with a
            // limit of 2, the first 3 are erased. The test for a positive limit comes first
            // because a negative one would turn huge in the cast.
            if (depth_limit > 0 && frames.size() > static_cast<std::size_t>(depth_limit)) {
                frames.erase(frames.begin(), frames.end() - depth_limit);
            }
            report << "Traceback (most recent call last):\n";
            for (const std::string& line : frames) {
                report << line << '\n';
            }
        }
    }
    report << kind_of(error) << ": " << error.what() << '\n';
    return report.str();
}

}  // namespace quorrin
