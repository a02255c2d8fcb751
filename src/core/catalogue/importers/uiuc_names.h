#pragma once

#include <optional>
#include <string>

#include "core/catalogue/importers/text_lines.h"  // max_table_value: sizes and RPMs too

namespace quorrin::uiuc {

// One propeller of the UIUC data: family, size, blade count and variant.
struct Propeller {
    std::string family;
    double diameter_m = 0.0;   // exact, from the size as given (inches or millimetres)
    double diameter_in = 0.0;  // the DIAMETER cell: millimetre sizes rounded to 0.01 in
    double pitch = 0.0;        // as given: inches, millimetres or a blade angle in degrees
    bool pitch_is_angle = false;
    std::string pitch_text;  // "6", "7.5", "15deg"; millimetre pitches as inches, 2 decimals
    int blades = 2;
    std::string variant;    // "spec2", or empty
    std::string size_text;  // the size as named, "10x4.7", "130x70mm", "5in 15deg"

    // "apce 10x7", "gwsdd 5x4.3 spec2", "da4022 5x3.75 3b", "ef 130x70mm".
    std::string label() const;
    // What tells propellers apart where their names in a catalogue would be the same:
    // "apce", "gwsdd spec2", "da4022 3b".
    std::string family_and_variant() const;
    // Same propeller: same family, exact size, blade count and variant.
    bool operator==(const Propeller& other) const;
    // The same propeller as far as a volume export can tell it from a run file's name:
    // same family and diameter, and the same pitch and blade count, or a pitch that is the
    // one of the other's blade angle (0.75 pi D tan(angle), to two decimals; the export
    // repeats such propellers under that pitch with blade counts of its own). Specimens of
    // one propeller are all the same to an export, which merges them.
    bool same_as(const Propeller& other) const;
};

// What a UIUC data file holds, told by its name.
struct FileName {
    enum class Kind {
        Run,       // {fam}_{size}[_{n}b][_{variant}]_{testid}_{RPM}.txt
        Static,    // ..._static_{testid}.txt: RPM swept at zero airspeed
        Geometry,  // ..._geom.txt: blade chord and twist
        NoSize,    // a run file whose name gives no usable size (pl_triturbo, union_u80):
                   // rpm, stem and the family of propeller are set
        Other,     // not a UIUC data file name
    };
    Kind kind = Kind::Other;
    Propeller propeller;  // Run, Static when sized (NoSize: the family alone)
    bool sized = false;   // Static: whether the name gives a usable propeller size
    double rpm = 0.0;     // Run and NoSize: the run's mean RPM
    std::string stem;     // NoSize: the propeller part of the name ("pl_triturbo")
};

// Reads a file name (without folders).
FileName parse_file_name(const std::string& name);

// Reads a volume export's PropName, "ance 8.5x6.0 - 2" (family, size, blade count); an
// inch size whose diameter is above 30 or pitch above 20 lost its decimal point and is read
// as tenths. Empty when the name gives no usable size.
std::optional<Propeller> parse_prop_name(const std::string& text);

}  // namespace quorrin::uiuc
