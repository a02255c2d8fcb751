#pragma once

#include <string>
#include <vector>

#include "core/catalogue/importers/uiuc_files.h"
#include "core/catalogue/prop_tables.h"

namespace quorrin::uiuc {

// One propeller's runs, gathered from all inputs, points already filtered.
struct Gathered {
    Propeller propeller;
    std::vector<Run> runs;                 // in input order
    std::string source;                    // its SOURCE text
    std::vector<RawStatic> static_points;  // from static files and the exports' J = 0 rows
};

// Converts the gathered propellers to the catalogue's tables: airspeed V = J n D in miles
// per hour, power P = CP rho n^3 D^5 at the reference density of the closest-point
// calculation (so the window shows the measured thrust at that density) in horsepower,
// efficiency eta. Propellers in size order; each one's block in nominal-speed order (runs
// by RPM, a run joining the current nominal speed when within 2.5 % of its lowest RPM),
// then airspeed, then run order. Each pitch text carries the family ("11 ancf"), a specimen's also
// its variant ("0.8 gwsdd spec2"); where two propellers would still share a name, the variant and
// blade count follow it ("4.3 gwsdd spec2"), and then the size as named. SOURCE holds each
// propeller's source text. The static points become the static sheets by RPM: thrust
// T = CT rho n^2 D^4 and power P = CP rho n^3 D^5 at the reference density; a propeller with
// static points only has an empty forward-flight block (ENDNUM = STARTNUM - 1). labels, when
// given, receives each propeller's label in table order.
PropTables to_tables(std::vector<Gathered> propellers, std::vector<std::string>* labels = nullptr);

}  // namespace quorrin::uiuc
