#pragma once

#include <exception>
#include <string>
#include <vector>

namespace quorrin {

// How many call-trace frames error reports carry. Unlimited by default; 0 gives reports
// with only the error's kind and message.
void set_trace_depth(int depth);
int trace_depth();

// One frame of a call trace as far as it could be resolved: the source file and line when
// the program carries line tables (empty and 0 otherwise), the function's name when its
// symbol is known (empty otherwise).
struct TraceFrame {
    std::string file;
    unsigned line = 0;
    std::string function;
};

// The text of an error report: the call trace where the error arose (when known and the
// depth allows), then as the last line the error's kind and message. Ends with a line feed.
std::string format_error_report(const std::exception& error);

// The same report for frames already resolved, innermost first. Frames of our own code are
// shown with file and line where known, by function name alone where not (a build without
// line tables); with no such frame the report is the last line alone.
std::string format_error_report(const std::exception& error,
                                const std::vector<TraceFrame>& innermost_first);

}  // namespace quorrin
