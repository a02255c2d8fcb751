// The package: libzip opens the zip archive held in memory and inflates its parts.
//
// - Part names are matched exactly first, then without regard to case (package part
//   names are case-insensitive).
// - Each part is inflated into memory with a limit of 1 GiB, which no real catalogue
//   comes near; larger claims are refused before anything is inflated.
#include "core/catalogue/package.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/catalogue/reader_xml.h"

namespace quorrin::detail {

namespace {

constexpr zip_uint64_t max_part_size = zip_uint64_t{1} << 30;  // 1 GiB inflated

}  // namespace

Package::Package(std::string bytes, std::string display_name)
    : display_name_(std::move(display_name)), bytes_(std::move(bytes)) {
    if (bytes_.empty()) {
        fail("not a workbook: the file is empty");  // libzip would take it for an empty archive
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
    if (source == nullptr) {
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        fail("cannot read as a zip archive: " + why);
    }
    archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (archive_ == nullptr) {
        zip_source_free(source);
        std::string why = zip_error_strerror(&error);
        const int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        if (code == ZIP_ER_NOZIP) {
            fail("not a workbook: not a zip archive, or a truncated one");
        }
        fail("not a readable workbook (" + why + ")");
    }
    zip_error_fini(&error);
}

Package::~Package() {
    if (archive_ != nullptr) {
        zip_discard(archive_);
    }
}

void Package::fail(const std::string& what) const {
    detail::fail(display_name_, what);
}

bool Package::has_part(const std::string& name) const {
    const std::lock_guard lock(archive_mutex_);
    return zip_name_locate(archive_, name.c_str(), 0) >= 0 ||
           zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE) >= 0;
}

PartText Package::read_part(const std::string& name, const std::string& context) const {
    const std::lock_guard lock(archive_mutex_);
    zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
    if (index < 0) {
        index = zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE);
    }
    if (index < 0) {
        fail(context + "part " + name + " is missing");
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0) {
        fail(context + "cannot read " + name + ": " + zip_strerror(archive_));
    }
    if ((st.valid & ZIP_STAT_SIZE) && st.size > max_part_size) {
        fail(context + name + " claims " + std::to_string(st.size) +
             " bytes uncompressed, more than the limit of " + std::to_string(max_part_size));
    }
    zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr) {
        fail(context + "cannot read " + name + ": " + zip_strerror(archive_));
    }
    // Read into place when the size is known; the allocation trusts the claim only up to
    // a bound, beyond which the buffer grows as the data arrives.
    PartText out;
    std::size_t capacity = 1 << 16;
    if (st.valid & ZIP_STAT_SIZE) {
        zip_uint64_t bound = std::min<zip_uint64_t>(st.size, 256u << 20);
        if (st.valid & ZIP_STAT_COMP_SIZE) {
            // Deflate inflates at most about 1032 to 1; a claim beyond that is not believed.
            bound = std::min<zip_uint64_t>(bound, st.comp_size * 1032 + (1 << 16));
        }
        capacity = static_cast<std::size_t>(bound);
    }
    out.data.reset(new char[capacity]);
    for (;;) {
        if (out.size == capacity) {
            // Full: the data ends here when its size was claimed truly, which one byte more
            // tells without growing a buffer of the exact size to twice that.
            char probe;
            const zip_int64_t more = zip_fread(file, &probe, 1);
            if (more == 0) {
                break;
            }
            if (capacity >= max_part_size) {
                // Full to the limit: anything more is over it.
                zip_fclose(file);
                fail(context + name + " inflates to more than the limit of " +
                     std::to_string(max_part_size) + " bytes");
            }
            if (more < 0) {
                const std::string why = zip_error_strerror(zip_file_get_error(file));
                zip_fclose(file);
                fail(context + "cannot read " + name + ": " + why);
            }
            const std::size_t grown =
                std::min<std::size_t>(std::max<std::size_t>(capacity * 2, 1 << 16), max_part_size);
            std::unique_ptr<char[]> bigger(new char[grown]);
            std::memcpy(bigger.get(), out.data.get(), out.size);
            out.data = std::move(bigger);
            capacity = grown;
            out.data[out.size++] = probe;
            continue;
        }
        const zip_int64_t n = zip_fread(file, out.data.get() + out.size, capacity - out.size);
        if (n < 0) {
            const std::string why = zip_error_strerror(zip_file_get_error(file));
            zip_fclose(file);
            fail(context + "cannot read " + name + ": " + why);
        }
        if (n == 0) {
            break;
        }
        out.size += static_cast<std::size_t>(n);
    }
    if (zip_fclose(file) != 0) {
        fail(context + "cannot read " + name + ": " + zip_strerror(archive_));
    }
    return out;
}

pugi::xml_node Package::parse(pugi::xml_document& doc, PartText& text, const std::string& name,
                              const std::string& context, unsigned options) const {
    const pugi::xml_parse_result result =
        doc.load_buffer_inplace(text.data.get(), text.size, options, pugi::encoding_auto);
    if (!result) {
        fail(context + name + " is not well-formed XML (" + result.description() + " at offset " +
             std::to_string(result.offset) + ")");
    }
    pugi::xml_node root = doc.document_element();
    if (!root) {
        fail(context + name + " has no root element");
    }
    return root;
}

}  // namespace quorrin::detail
