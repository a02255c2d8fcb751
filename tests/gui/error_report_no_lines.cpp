// Built with -g0, as code of a release build is: its frames have a name but no file or line.
#include "error_report_no_lines.h"

#include "core/errors.h"

namespace quorrin::test_support {

[[gnu::noinline]] void raise_without_line_tables() {
    throw CatalogueError("/nowhere/PROP_DATA.xlsx: cannot open the workbook");
}

}  // namespace quorrin::test_support
