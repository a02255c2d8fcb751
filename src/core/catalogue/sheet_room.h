#pragma once

#include <cstddef>
#include <string>

#include "core/catalogue/writer.h"

namespace quorrin {

// The rows an import may still fill: each of the point sheets (V, RPM, HP, EFF) and of the
// static point sheets (S_RPM, S_THRUST, S_POWER) holds max_value_rows values. An importer
// takes one for each point it reads, so that the input line whose point no sheet has room
// for is refused where it stands, before anything more is read.
class SheetRoom {
  public:
    // Takes a row for a point read at file:line; throws CatalogueError there when every
    // row is taken.
    void take_point(const std::string& file, std::size_t line);
    void take_static_point(const std::string& file, std::size_t line);
    // Gives back rows taken for points that the catalogue holds already (exact repeats).
    void release(std::size_t points, std::size_t static_points);

    std::size_t points() const { return points_; }
    std::size_t static_points() const { return static_points_; }

  private:
    std::size_t points_ = 0;
    std::size_t static_points_ = 0;
};

}  // namespace quorrin
