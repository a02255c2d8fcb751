#pragma once

#include "core/catalogue/prop_tables.h"
#include "gui/state/operating_state.h"

namespace quorrin {

// The propeller tables: read once at start-up by App::get_PropData, read-only afterwards.
inline PropTables PROP_TABLES;

// The design point and the selected propeller's curve: written only by App::calculate,
// read only by App::update_plot.
inline OperatingState OPERATING_STATE;

}  // namespace quorrin
