#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/catalogue/prop_tables.h"

namespace quorrin {

// A closed range of inches; either end may be open.
struct InchRange {
    std::optional<double> min;
    std::optional<double> max;
    bool contains(double x) const { return (!min || x >= *min) && (!max || x <= *max); }
};

// Which propellers of a catalogue a ranking considers: a diameter and a pitch range and a
// text in the name. A propeller whose diameter or pitch is not a number is left out by a
// range on it.
struct PropellerFilter {
    std::optional<InchRange> diameter;
    std::optional<InchRange> pitch;
    std::string name;  // case-insensitive part of the name; empty: any name

    bool empty() const { return !diameter && !pitch && name.empty(); }
};

// The number a DIAMETER or PITCH cell stands for: a number cell, or the decimal number a
// text begins with ("12 ancf" is 12); none for anything else.
std::optional<double> leading_inches(const Cell& cell);

// One flag per propeller (names in catalogue order): whether the filter keeps it.
std::vector<bool> kept_propellers(const PropTables& tables, const std::vector<std::string>& names,
                                  const PropellerFilter& filter);

// Removes from order every propeller the flags leave out; returns how many propellers of
// the catalogue the flags leave out.
std::size_t keep_only(std::vector<std::size_t>& order, const std::vector<bool>& kept);

}  // namespace quorrin
