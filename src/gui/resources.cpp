/*
 * Finds the resource directory during static initialisation and turns paths below it into Qt
 * strings.
 */
#include "gui/resources.h"

#include "core/resource_dir.h"

namespace quorrin {

std::filesystem::path CURRENT_DIR = resource_dir_for_executable(running_executable());

QString resource_path(const QString& relative) {
    return QString::fromStdString((CURRENT_DIR / relative.toStdString()).string());
}

}  // namespace quorrin
