#pragma once

#include <filesystem>

#include "core/closest_point.h"
#include "core/safe_write.h"

namespace quorrin {

// Refuses a workbook just written to a temporary file before it becomes target: throws
// CatalogueError naming target when the window would not open it (its start-up path as the
// check runs it, from the window's start-up design point). Books the window opens with faulty
// points pass, as the window shows them; `check` lists those. Messages name target, never the
// temporary file.
void refuse_unless_window_opens(const std::filesystem::path& written,
                                const std::filesystem::path& target, const DesignPoint& startup);

// The rules for writing a catalogue workbook that the command built from inputs: none of
// them may be the target, and the written book must pass refuse_unless_window_opens.
OutputRules catalogue_output_rules(const std::filesystem::path& target,
                                   std::vector<std::filesystem::path> inputs,
                                   const DesignPoint& startup);

}  // namespace quorrin
