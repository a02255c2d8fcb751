/*
 * Builds a catalogue in layers: a workbook's tables are read, wrapped with their names, then
 * completed from the same path with sources, static sheets and warnings.
 */
#include "core/selection/catalogue.h"

#include <utility>

#include "core/catalogue/checks/data_checks.h"
#include "core/catalogue/source_sheet.h"
#include "core/catalogue/static_sheets.h"

namespace quorrin::selection {

Catalogue catalogue_of(PropTables tables, std::string path) {
    Catalogue c;
    c.path = std::move(path);
    c.tables = std::move(tables);
    c.names = prop_names(c.tables);
    // One empty list per propeller keeps warnings parallel to names when no checks run.
    c.warnings.resize(c.names.size());
    return c;
}

Catalogue catalogue_from_book(PropTables tables, const std::string& path) {
    Catalogue c = catalogue_of(std::move(tables), path);
    c.tables.SOURCE = read_source_sheet(path, c.names.size());
    read_static_sheets(path, c.tables);
    // Replaces the empty lists, once the tables hold what both reads above added.
    c.warnings = propeller_warnings(c.tables, c.names);
    return c;
}

Catalogue load_catalogue(const std::string& path) {
    return catalogue_from_book(read_prop_tables(path, {}), path);
}

}  // namespace quorrin::selection
