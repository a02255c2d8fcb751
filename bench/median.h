#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quorrin::bench {

// The median of a set of timings: the middle value, or the mean of the two middle ones.
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace quorrin::bench
