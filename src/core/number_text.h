#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

// x rounded to the given number of decimals (0 to 6) or significant digits (1 to 17), as
// the double nearest to that decimal: 2.3175 to 2 decimals is 2.32, 1.058067258066508 to
// 4 significant digits 1.058. Values from 1e15 on (for decimals), zero and non-finite
// values come back unchanged. Made for lines read by a person; data outputs keep every
// digit.
double round_to_decimals(double x, int decimals);
double round_to_significant(double x, int digits);

// "1 propeller", "3 propellers".
std::string plural(std::size_t n, std::string_view one, std::string_view many);

}  // namespace quorrin
