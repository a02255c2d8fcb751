#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/catalogue/importers/stand_csv.h"
#include "core/catalogue/sheet_room.h"

namespace quorrin::apc {

// The make that every propeller of a maker's performance table carries in its name.
inline constexpr const char* family = "apc";

// One maker's performance table, in the public plain-text layout: the size on line 1
// ("10.5x4.5 (PER3_105x45.dat)", with an optional model suffix such as "10x7E"), then
// for each speed a line "PROP RPM = 1000", two header lines
//   V J Pe Ct Cp PWR Torque Thrust PWR Torque Thrust THR/PWR Mach Reyn FOM
//   (mph) (Adv_Ratio) - - - (Hp) (In-Lbf) (Lbf) (W) (N-m) (N) (g/W) - - -
// and the rows, blank lines between the blocks. The points are computed by the maker.
struct Table {
    StandPropeller propeller;        // size from line 1; variant: the model suffix ("E", "SF")
    std::vector<StandPoint> points;  // in file order
    // The V = 0 row of each block: thrust from the (N) column, power from the (W) column.
    std::vector<StaticPoint> static_points;
    std::size_t blocks = 0;
    std::size_t rows = 0;
    std::size_t cut_short = 0;      // a block's last row cut to V and J: skipped
    std::size_t static_rows = 0;    // V = 0 without thrust or power above 0: dropped
    std::size_t no_efficiency = 0;  // Pe <= 0: dropped
    std::size_t no_power = 0;       // the watts column <= 0: dropped
};

// Whether text looks like such a table: a size on line 1 and a "PROP RPM =" line. A file
// that does not is no table of this layout (skipped by the import, not an error).
bool looks_like_table(const std::string& text);

// Reads a table: V from the mph column, RPM from the block's line, EFF = Pe and HP = the
// watts column / 745.7 (the horsepower column has three decimals only and reads 0.000 at
// low speeds). A row at V = 0 is the block's static point: its thrust in newtons and
// power in watts as the table gives them. Throws CatalogueError naming file and line for a damaged
// table: a header of another layout, a row of another length, a field that is not a number or is
// beyond any measured value (max_table_value, as in the UIUC files), an RPM that is not above 0,
// and, when room is given, the row of a point that the catalogue's sheets have no room left for.
Table parse_table(const std::string& text, const std::string& file, SheetRoom* room = nullptr);

}  // namespace quorrin::apc
