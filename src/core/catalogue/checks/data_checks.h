#pragma once

// The checks of a catalogue's data that a user would want before trusting a ranking:
// propellers whose airspeeds lie far beyond those of the other propellers of their source,
// runs of one speed that disagree, entries repeated whole, and doubtful sizes. Each is a
// warning (the window shows such data as it is); the tool's --strict makes them errors.

#include <cstddef>
#include <string>
#include <vector>

#include "core/catalogue/prop_tables.h"

namespace quorrin {

namespace data_check {
inline constexpr const char* doubtful_airspeed = "doubtful-airspeed";
inline constexpr const char* runs_disagree = "runs-disagree";
inline constexpr const char* duplicate_propeller = "duplicate-propeller";
inline constexpr const char* doubtful_size = "doubtful-size";

// doubtful-airspeed: a propeller whose largest airspeed is more than this many times the
// given percentile of the largest airspeeds of the other propellers of its source, where
// that source has at least doubtful_airspeed_others other propellers.
inline constexpr double doubtful_airspeed_ratio = 1.5;
inline constexpr double doubtful_airspeed_percentile = 0.95;
inline constexpr std::size_t doubtful_airspeed_others = 10;
// runs-disagree: two runs of one speed band whose CT at the middle of the advance ratios
// they share differ by more than this fraction of the larger.
inline constexpr double runs_disagree_fraction = 0.05;
}  // namespace data_check

struct DataWarning {
    const char* kind = "";      // one of data_check's kinds
    std::size_t propeller = 0;  // 0-based
    std::string sheet;          // the sheet to look at
    std::size_t row = 0;        // its row (the header is row 1)
    std::size_t first_row = 0;  // the point rows concerned, 1-based, first to last
    std::size_t last_row = 0;   // (0 when the warning is about a size)
    std::string what;           // the figures: "largest airspeed 30.1 m/s (point row 7 of ...) ..."
    std::string message;        // the same after the sheet, row and propeller ("V row 9: propeller
                                // 3 (\"9 X 7.72 pl\"): largest airspeed ...")
};

// The source of a propeller for the airspeed check: the kind its SOURCE text gives (the
// text before " ("), so that "UIUC propeller data, measured (run files of raw)" and
// "UIUC propeller data, measured (volume3_exp.csv)" are one source; empty without one.
std::string source_kind(const std::string& source);

// Every data warning of the tables, by propeller, then kind in the order above.
// tables.SOURCE gives the sources (the whole catalogue is one where it is empty); names,
// when not empty, the propellers' names for the duplicate check (else it is not made).
// Linear in the point rows but for the sorts of the airspeeds and a block's rows.
std::vector<DataWarning> data_warnings(const PropTables& tables,
                                       const std::vector<std::string>& names);

// The kinds of data warning of each propeller (one list each, most empty), in the order
// above, each kind once.
std::vector<std::vector<std::string>> propeller_warnings(const PropTables& tables,
                                                         const std::vector<std::string>& names);

}  // namespace quorrin
