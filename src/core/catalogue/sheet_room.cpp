/*
 * Keeps two separate running counts, points and static points, each going up by one per row taken
 * and down on release.
 */
#include "core/catalogue/sheet_room.h"

#include <algorithm>

#include "core/errors.h"

namespace quorrin {

namespace {

void take(std::size_t& taken, const std::string& file, std::size_t line, const char* what) {
    // Tested before counting, so a refused take leaves the count at the limit.
    if (taken == max_value_rows) {
        throw CatalogueError(line_location(file, line) + ": more " + what +
                             " than a catalogue sheet holds (" + std::to_string(max_value_rows) +
                             "), counting those of the inputs read before this line");
    }
    ++taken;
}

}  // namespace

void SheetRoom::take_point(const std::string& file, std::size_t line) {
    take(points_, file, line, "points");
}

void SheetRoom::take_static_point(const std::string& file, std::size_t line) {
    take(static_points_, file, line, "static points");
}

void SheetRoom::release(std::size_t points, std::size_t static_points) {
    // The counts are unsigned: without the clamp, releasing 5 of 3 would wrap round instead of
    // giving 0.
    points_ -= std::min(points, points_);
    static_points_ -= std::min(static_points, static_points_);
}

}  // namespace quorrin
