#pragma once

// A stable sort by 64-bit keys in linear time, for orders of a million rows.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorrin {

// The bits of x as an unsigned number that orders as x does (not-a-number aside; -0 just
// below +0).
inline std::uint64_t ordered_bits(double x) {
    const auto u = std::bit_cast<std::uint64_t>(x);
    // Negative: every bit flipped; else the sign bit set. Without a branch, so that loops
    // over many numbers run several at a time.
    const std::uint64_t negative = std::uint64_t{0} - (u >> 63);
    return u ^ (negative | (std::uint64_t{1} << 63));
}

// Sorts items by key_of(item) (a std::uint64_t), lowest first, items of equal keys in the
// order given: a least-significant-digit radix sort of 11-bit digits, a digit all items
// share skipped.
template <typename Item, typename KeyOf>
void radix_sort(std::vector<Item>& items, KeyOf key_of) {
    if (items.size() < 2) {
        return;
    }
    std::vector<Item> other(items.size());
    constexpr int digit_bits = 11;
    constexpr std::size_t buckets = std::size_t{1} << digit_bits;
    std::vector<std::size_t> count(buckets);
    for (int shift = 0; shift < 64; shift += digit_bits) {
        const auto digit = [&](const Item& item) {
            return static_cast<std::size_t>((key_of(item) >> shift) & (buckets - 1));
        };
        std::fill(count.begin(), count.end(), 0);
        for (const Item& item : items) {
            ++count[digit(item)];
        }
        if (count[digit(items.front())] == items.size()) {
            continue;
        }
        std::size_t at = 0;
        for (std::size_t& c : count) {
            const std::size_t here = c;
            c = at;
            at += here;
        }
        for (const Item& item : items) {
            other[count[digit(item)]++] = item;
        }
        items.swap(other);
    }
}

}  // namespace quorrin
