#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/catalogue/importers/stand_csv.h"
#include "core/catalogue/prop_tables.h"

namespace quorrin {

// Gathers the measured points of test-stand files into catalogue tables. Points of one
// propeller from several files are merged; an exact repeat of a point already held is
// left out. Propellers keep the order in which they first appear.
class StandBook {
  public:
    // Adds the points of one propeller, read from the input named input (a file name); the
    // propeller's source text is source_kind followed by its inputs: "test-stand export,
    // measured (run1.csv, run2.csv)". Returns how many points were exact repeats.
    std::size_t add(const StandPropeller& propeller, std::vector<StandPoint> points,
                    const std::string& source_kind = "test-stand export, measured",
                    const std::string& input = "");
    // The same for static points (airspeed 0); a propeller may have these alone.
    std::size_t add_static(const StandPropeller& propeller, std::vector<StaticPoint> points,
                           const std::string& source_kind = "test-stand export, measured",
                           const std::string& input = "");

    // Room for this many propellers, for a book still empty (a book that holds some grows
    // as it is added to).
    void reserve(std::size_t propellers);

    std::size_t propellers() const { return entries_.size(); }
    std::size_t points() const { return points_; }  // forward-flight points
    std::size_t static_points() const;
    // Static points of propellers measured at one RPM only: a static curve needs two, so
    // the tables leave them out (and a propeller with nothing else).
    std::size_t single_speed_static_points() const;

    // The catalogue tables. Each propeller's block runs by nominal speed (points sorted by
    // RPM; a point joins the current speed while its RPM is within 2.5 % of that speed's
    // lowest), then by airspeed, then in the order read. DIAMETER holds numbers and PITCH
    // the pitch text followed by the family ("4.5 apc"); where two propellers would share
    // a name, each pitch text carries the propeller's variant after them ("6 E",
    // "7 apc E"). SOURCE holds each propeller's source text. A propeller's static points
    // run by RPM in the static sheets; one without forward-flight points has an empty
    // block (ENDNUM = STARTNUM - 1). Without any static point the book has no static sheets.
    PropTables tables() const;

  private:
    static constexpr std::size_t no_entry = static_cast<std::size_t>(-1);
    struct Entry;
    Entry& entry_for(const StandPropeller& propeller, const std::string& source_kind,
                     const std::string& input);
    struct Entry {
        StandPropeller propeller;
        std::vector<StandPoint> points;
        std::vector<StaticPoint> static_points;
        std::string source_kind;
        std::vector<std::string> inputs;
        std::size_t name_group = 0;        // index into sharing_name_
        std::size_t next_same = no_entry;  // the next entry of the same propeller
    };
    std::vector<Entry> entries_;
    std::size_t points_ = 0;  // the forward-flight points of all entries
    // Hash lookups, so that a book of many propellers is built in linear time: each
    // propeller's first entry (the others, one a source kind, chained by next_same), and the
    // group of entries whose names would be the same (by the propeller without its variant);
    // sharing_name_ counts each group's entries.
    std::unordered_map<StandPropeller, std::size_t, StandPropellerHash> entry_of_;
    std::unordered_map<StandPropeller, std::size_t, StandPropellerHash> name_group_of_;
    std::vector<std::size_t> sharing_name_;
};

// The order of a block's points as described above: indices into points.
std::vector<std::size_t> block_order(const std::vector<StandPoint>& points);

}  // namespace quorrin
