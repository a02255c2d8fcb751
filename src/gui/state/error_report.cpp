#include "gui/state/error_report.h"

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

// A constructor of our errors: "quorrin::Error::Error(...)", a kind's own
// "quorrin::CatalogueError::CatalogueError(...)" or its inherited
// "quorrin::CatalogueError::Error(...)".
bool is_error_constructor(const std::string& function) {
    const std::string name = function.substr(0, function.find('('));
    if (name.rfind("quorrin::", 0) != 0) {
        return false;
    }
    const std::size_t last = name.rfind("::");
    const std::size_t before = name.rfind("::", last - 1);
    if (before == std::string::npos) {
        return false;  // a free function of the namespace
    }
    const std::string method = name.substr(last + 2);
    const std::string kind = name.substr(before + 2, last - before - 2);
    return kind.ends_with("Error") && (method == kind || method == "Error");
}

bool is_error_machinery(const TraceFrame& frame) {
    return is_error_constructor(frame.function) ||
           frame.file.find("/errors.cpp") != std::string::npos ||
           frame.file.find("/errors.h") != std::string::npos;
}

// Code of our own: its source file lies in our source tree or, where no file is known, its
// function lies in our namespace (or is main).
bool is_own_code(const TraceFrame& frame) {
    if (!frame.file.empty()) {
        return frame.file.rfind(QUORRIN_SOURCE_DIR, 0) == 0;
    }
    const std::string& name = frame.function;
    return name == "main" || name.rfind("quorrin::", 0) == 0 ||
           name.find(" quorrin::") != std::string::npos;
}

// GCC names the pieces it splits off a function "f() [clone .cold]"; they are f all the same.
std::string function_name(const std::string& name) {
    const std::size_t clone = name.find(" [clone ");
    return clone == std::string::npos ? name : name.substr(0, clone);
}

std::string frame_line(const TraceFrame& frame) {
    std::ostringstream line;
    if (frame.file.empty()) {
        line << "  in " << function_name(frame.function);
    } else {
        line << "  File \"" << frame.file << "\", line " << frame.line << ", in "
             << function_name(frame.function);
    }
    return line.str();
}

// The frames worth showing, outermost first, without the error's own constructor.
std::vector<std::string> helpful_frames(const std::vector<TraceFrame>& innermost_first) {
    std::vector<std::string> lines;
    for (const TraceFrame& frame : innermost_first) {
        if (is_own_code(frame) && !is_error_machinery(frame)) {
            lines.push_back(frame_line(frame));
        }
    }
    return {lines.rbegin(), lines.rend()};
}

std::vector<TraceFrame> resolved_frames(const Error& error) {
    std::vector<TraceFrame> frames;
    for (void* address : error.frames()) {
        // A return address points just past the call; step back into the calling line.
        const boost::stacktrace::frame frame(
            reinterpret_cast<boost::stacktrace::frame::native_frame_ptr_t>(
                reinterpret_cast<std::uintptr_t>(address) - 1));
        frames.push_back(TraceFrame{.file = frame.source_file(),
                                    .line = static_cast<unsigned>(frame.source_line()),
                                    .function = frame.name()});
    }
    return frames;
}

}  // namespace

void set_trace_depth(int depth) {
    depth_limit = depth;
}
int trace_depth() {
    return depth_limit;
}

std::string format_error_report(const std::exception& error) {
    const auto* own = dynamic_cast<const Error*>(&error);
    if (own == nullptr || depth_limit == 0) {
        return format_error_report(error, {});
    }
    return format_error_report(error, resolved_frames(*own));
}

std::string format_error_report(const std::exception& error,
                                const std::vector<TraceFrame>& innermost_first) {
    std::ostringstream report;
    if (depth_limit != 0) {
        std::vector<std::string> frames = helpful_frames(innermost_first);
        if (depth_limit > 0 && frames.size() > static_cast<std::size_t>(depth_limit)) {
            frames.erase(frames.begin(), frames.end() - depth_limit);
        }
        // A header with nothing under it says nothing; without a frame the report is the
        // error's kind and message alone.
        if (!frames.empty()) {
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
