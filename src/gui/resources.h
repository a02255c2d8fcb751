#pragma once

#include <QString>
#include <filesystem>

namespace quorrin {

// The resource directory: where the catalogue workbook and the icons are installed, found
// from the running executable's own resolved path (never the working directory). Computed
// when the program is loaded; tests may point it elsewhere before building a window.
extern std::filesystem::path CURRENT_DIR;

// CURRENT_DIR joined with a relative path written with forward slashes.
QString resource_path(const QString& relative);

}  // namespace quorrin
