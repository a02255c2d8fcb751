#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quorrin::detail {

// Sorts a[from, to) stably by less, merging the runs already in order: linear for a range
// that is sorted or made of a few sorted runs (as catalogue blocks are, speed run by speed
// run), n log n at worst. Uses scratch and runs as buffers, which only grow, so repeated
// sorts allocate nothing once they have reached the largest size.
template <typename T, typename Less>
void natural_merge_sort(std::vector<T>& a, std::size_t from, std::size_t to,
                        std::vector<T>& scratch, std::vector<std::size_t>& runs, Less less) {
    if (to - from < 2) {
        return;
    }
    runs.clear();
    runs.push_back(from);
    for (std::size_t i = from + 1; i < to; ++i) {
        if (less(a[i], a[i - 1])) {
            runs.push_back(i);
        }
    }
    runs.push_back(to);
    if (runs.size() == 2) {
        return;
    }
    // The same size as a, so that the two may trade places below (capacity is kept).
    scratch.resize(a.size());
    std::vector<T>* source = &a;
    std::vector<T>* target = &scratch;
    while (runs.size() > 2) {
        // Neighbouring runs merged pairwise; the run boundaries kept in place.
        std::size_t kept = 1;
        std::size_t r = 0;
        for (; r + 2 < runs.size(); r += 2) {
            std::merge(source->begin() + static_cast<std::ptrdiff_t>(runs[r]),
                       source->begin() + static_cast<std::ptrdiff_t>(runs[r + 1]),
                       source->begin() + static_cast<std::ptrdiff_t>(runs[r + 1]),
                       source->begin() + static_cast<std::ptrdiff_t>(runs[r + 2]),
                       target->begin() + static_cast<std::ptrdiff_t>(runs[r]), less);
            runs[kept++] = runs[r + 2];
        }
        if (r + 1 < runs.size()) {
            // An odd run out, carried over as it is.
            std::copy(source->begin() + static_cast<std::ptrdiff_t>(runs[r]),
                      source->begin() + static_cast<std::ptrdiff_t>(runs[r + 1]),
                      target->begin() + static_cast<std::ptrdiff_t>(runs[r]));
            runs[kept++] = runs[r + 1];
        }
        runs.resize(kept);
        std::swap(source, target);
    }
    if (source != &a && from == 0 && to == a.size()) {
        a.swap(scratch);  // the whole vector sorted: its buffer and the scratch trade places
    } else if (source != &a) {
        std::copy(source->begin() + static_cast<std::ptrdiff_t>(from),
                  source->begin() + static_cast<std::ptrdiff_t>(to),
                  a.begin() + static_cast<std::ptrdiff_t>(from));
    }
}

}  // namespace quorrin::detail
