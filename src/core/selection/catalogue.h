#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/catalogue/prop_tables.h"
#include "core/performance/design_bands.h"

namespace quorrin::selection {

// A catalogue's speed bands, built from its tables at the first call of of() and kept for
// every later one (also when calls come from several threads). A copy builds its own, as
// its tables may become others.
class BandsOnce {
  public:
    BandsOnce() = default;
    BandsOnce(const BandsOnce&) : BandsOnce() {}
    BandsOnce& operator=(const BandsOnce&) {
        state_ = std::make_unique<State>();
        return *this;
    }
    BandsOnce(BandsOnce&&) noexcept = default;
    BandsOnce& operator=(BandsOnce&&) noexcept = default;

    const DesignBands& of(const PropTables& tables) const {
        if (!state_) {
            state_ = std::make_unique<State>();  // moved from: it starts again
        }
        std::call_once(state_->once, [&] { state_->bands = DesignBands(tables); });
        return state_->bands;
    }

  private:
    struct State {
        std::once_flag once;
        DesignBands bands;
    };
    mutable std::unique_ptr<State> state_ = std::make_unique<State>();
};

// A catalogue as a question is put to it: its tables, the propellers' names, where their
// points come from and what the data checks found about them, all in catalogue order.
struct Catalogue {
    std::string path;                // the workbook as named (for headers and output rules)
    PropTables tables;               // with its SOURCE texts (tables.SOURCE) when the book has them
    std::vector<std::string> names;  // one per propeller
    // The data checks' warnings per propeller (one list each, most of them empty).
    std::vector<std::vector<std::string>> warnings;

    bool has_sources() const { return !tables.SOURCE.empty(); }

    // The speed bands of every propeller, which the design-condition questions read: built
    // from tables at the first such question, so tables must be complete by then (SOURCE
    // included) and stay as they are.
    const DesignBands& design_bands() const { return bands_.of(tables); }

  private:
    BandsOnce bands_;
};

// Reads the catalogue workbook at path: its eight tables, names, SOURCE texts and static
// sheets. Throws as read_prop_tables, read_source_sheet and read_static_sheets do.
Catalogue load_catalogue(const std::string& path);

// The same for tables already read from the workbook at path (a window's): its SOURCE
// texts, static sheets and warnings read and found as load_catalogue does, so that a
// question put to it has rank's answer. Throws as read_source_sheet and read_static_sheets.
Catalogue catalogue_from_book(PropTables tables, const std::string& path);

// A catalogue of tables already read (a window's, or a test's), with the SOURCE texts they
// hold.
Catalogue catalogue_of(PropTables tables, std::string path = {});

}  // namespace quorrin::selection
