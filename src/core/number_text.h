#pragma once

#include <string>

namespace quorrin {

// Rounds to three decimals: x * 1000 rounded half to even, divided by 1000.
double round3(double x);

// Shortest text that reads back as the same double, positional, with at least one digit
// after the point: 72.5, 7.0, 0.12, 10000000000000000.0. Non-finite: "nan", "inf", "-inf".
std::string double_text(double x);

// A whole number as its plain digits (75); non-finite values as double_text gives them.
std::string whole_text(double x);

// x rounded to the given number of decimals (0 to 6), for reading by a person: 2.42,
// 55.23, 6000. Values from 1e15 on, or non-finite, as double_text gives them.
std::string rounded_text(double x, int decimals);

}  // namespace quorrin
