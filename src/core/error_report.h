#pragma once

#include <exception>
#include <string>

namespace quorrin {

// How many call-trace frames error reports carry. Unlimited by default; 0 gives reports
// with only the error's kind and message.
void set_trace_depth(int depth);
int trace_depth();

// The text of an error report: the call trace where the error arose (when known and the
// depth allows), then as the last line the error's kind and message. Ends with a line feed.
std::string format_error_report(const std::exception& error);

}  // namespace quorrin
