// Reader of Office Open XML workbooks: libzip opens the package, pugixml parses its parts.
//
// A workbook is a zip package (package.cpp). Its relationships lead to the sheets and the
// shared-string table (relationships.cpp, shared_strings.cpp). A sheet part holds rows of
// cells; only the cells of column A are interpreted (sheet_column.cpp, sheet_rows.cpp).
// Each of those files states the decisions taken on inputs that real writers differ on
// or that are broken. The file is read as every input is (input_file.h): regular files
// only, up to the input size limit.
// Messages start with the file's name; those about a sheet name it and the sheet row
// ("sheet "V": row 12: ..."), counted as a spreadsheet counts them, header included.
#include "core/catalogue/reader/workbook.h"

#include <optional>
#include <utility>

#include "core/catalogue/reader/package.h"
#include "core/catalogue/reader/reader_xml.h"
#include "core/catalogue/reader/relationships.h"
#include "core/catalogue/reader/shared_strings.h"
#include "core/catalogue/reader/sheet_column.h"
#include "core/catalogue/reader/xml_memory.h"
#include "core/input_file.h"

namespace quorrin {

struct Workbook::Impl {
    detail::XmlMemoryScope xml_memory;  // first member: outlives every document below
    std::optional<detail::Package> package;
    detail::SheetIndex index;
    std::vector<std::string> shared_strings;

    const std::string& part_of(const std::string& sheet_name) const;

    void open(std::string bytes, const std::string& display_name) {
        package.emplace(std::move(bytes), display_name);
        index = detail::index_sheets(*package);
        if (!index.strings_part.empty()) {
            shared_strings = detail::read_shared_strings(*package, index.strings_part);
        }
    }
};

Workbook::Workbook(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Workbook::Workbook(const std::string& path) {
    auto impl = std::make_unique<Impl>();
    std::string bytes = read_input_bytes(path);
    impl->open(std::move(bytes), path);
    impl_ = std::move(impl);
}

Workbook Workbook::from_bytes(std::string bytes, const std::string& display_name) {
    auto impl = std::make_unique<Impl>();
    impl->open(std::move(bytes), display_name);
    return Workbook(std::move(impl));
}

Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;
Workbook::~Workbook() = default;

const std::string& Workbook::Impl::part_of(const std::string& sheet_name) const {
    const auto found = index.sheet_parts.find(sheet_name);
    if (found == index.sheet_parts.end()) {
        package->fail("no sheet named " + detail::quoted(sheet_name));
    }
    return found->second;
}

std::vector<Cell> Workbook::column_a(const std::string& sheet_name) const {
    const std::string& part = impl_->part_of(sheet_name);
    return detail::read_column_a(*impl_->package, impl_->shared_strings, part,
                                 "sheet " + detail::quoted(sheet_name) + ": ");
}

std::optional<std::vector<double>> Workbook::column_a_numbers(const std::string& sheet_name) const {
    const std::string& part = impl_->part_of(sheet_name);
    return detail::read_column_a_numbers(*impl_->package, impl_->shared_strings, part,
                                         "sheet " + detail::quoted(sheet_name) + ": ");
}

bool Workbook::has_sheet(const std::string& sheet_name) const {
    return impl_->index.sheet_parts.find(sheet_name) != impl_->index.sheet_parts.end();
}

const std::string& Workbook::display_name() const {
    return impl_->package->display_name();
}

}  // namespace quorrin
