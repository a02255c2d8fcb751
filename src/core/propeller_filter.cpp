/*
 * Decides which propellers a filter keeps and takes the others out of an existing order.
 * kept_propellers reads the table cells through leading_inches and yields flags indexed by
 * propeller; keep_only then applies those flags to an order holding the same indices.
 */
#include "core/propeller_filter.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace quorrin {

std::optional<double> leading_inches(const Cell& cell) {
    if (cell.kind == Cell::Kind::Number) {
        return std::isfinite(cell.number) ? std::optional<double>(cell.number) : std::nullopt;
    }
    if (cell.kind != Cell::Kind::Text) {
        return std::nullopt;
    }
    const std::string& text = cell.text;
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
        ++at;
    }
    double value = 0;
    const char* const begin = text.data() + at;
    const auto [stop, error] =
        std::from_chars(begin, text.data() + text.size(), value, std::chars_format::fixed);
    // Trailing text is accepted, so "12 ancf" gives 12, and fixed format stops "1e3" at 1. The
    // finite check is needed because from_chars also parses "inf" and "nan".
    if (error != std::errc() || stop == begin || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::vector<bool> kept_propellers(const PropTables& tables, const std::vector<std::string>& names,
                                  const PropellerFilter& filter) {
    const QString part = QString::fromStdString(filter.name);
    std::vector<bool> kept(names.size(), true);
    const auto in = [](const std::vector<Cell>& cells, std::size_t p, const InchRange& range) {
        // A column shorter than the names counts as having no number there, so a range on it
        // rejects the propeller.
        if (p >= cells.size()) {
            return false;
        }
        const std::optional<double> inches = leading_inches(cells[p]);
        return inches && range.contains(*inches);
    };
    for (std::size_t p = 0; p < names.size(); ++p) {
        if (filter.diameter && !in(tables.DIAMETER, p, *filter.diameter)) {
            kept[p] = false;
        } else if (filter.pitch && !in(tables.PITCH, p, *filter.pitch)) {
            kept[p] = false;
        } else if (!part.isEmpty() &&
                   !QString::fromStdString(names[p]).contains(part, Qt::CaseInsensitive)) {
            kept[p] = false;
        }
    }
    return kept;
}

// The count comes from the flags, not from the erasures, so it can differ from the number removed
// when order holds part of the catalogue. Indices beyond the flags stay.
std::size_t keep_only(std::vector<std::size_t>& order, const std::vector<bool>& kept) {
    std::erase_if(order, [&kept](std::size_t p) { return p < kept.size() && !kept[p]; });
    return static_cast<std::size_t>(std::count(kept.begin(), kept.end(), false));
}

}  // namespace quorrin
