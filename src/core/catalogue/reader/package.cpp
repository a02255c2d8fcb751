// The package: libzip opens the zip archive held in memory and inflates its parts.
//
// - Part names are matched exactly first, then without regard to case (package part
//   names are case-insensitive).
// - Each part is inflated into memory with a limit of 1 GiB, which no real catalogue
//   comes near; larger claims are refused before anything is inflated.
// - A deflated part is inflated in one step by libdeflate from the raw stream, its size
//   and CRC-32 checked against the package's directory; any part that does not pass is
//   read again by libzip's streaming reader, whose messages say what is wrong with it.
#include "core/catalogue/reader/package.h"

#include <zip.h>

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "core/catalogue/reader/reader_xml.h"

namespace quorrin::detail {

namespace {

constexpr zip_uint64_t max_part_size = zip_uint64_t{1} << 30;  // 1 GiB inflated

// Parts inflated at once on several threads hold at most about this much (beside one part
// that is larger on its own): two of the point sheets of a catalogue of manufacturer size,
// whose texts are some 20 MB each, so that reading them side by side stays within a
// small process's memory.
constexpr std::size_t inflation_budget = std::size_t{48} << 20;

// The most of a part's stated size that is believed before it is inflated: deflate
// inflates at most about 1032 to 1, and no single allocation is made above 256 MiB on a
// claim alone.
zip_uint64_t believed_size(zip_uint64_t size, zip_uint64_t comp_size) {
    return std::min<zip_uint64_t>({size, 256u << 20, comp_size * 1032 + (1 << 16)});
}

// Inflates a part through libzip's own reading, which checks the data as it goes and
// says what is wrong with a damaged part.
PartText inflate_streamed(zip_t* archive, zip_uint64_t index, const zip_stat_t& st,
                          const std::string& name, const std::string& context,
                          const Package& package) {
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (file == nullptr) {
        package.fail(context + "cannot read " + name + ": " + zip_strerror(archive));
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
                package.fail(context + name + " inflates to more than the limit of " +
                             std::to_string(max_part_size) + " bytes");
            }
            if (more < 0) {
                const std::string why = zip_error_strerror(zip_file_get_error(file));
                zip_fclose(file);
                package.fail(context + "cannot read " + name + ": " + why);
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
            package.fail(context + "cannot read " + name + ": " + why);
        }
        if (n == 0) {
            break;
        }
        out.size += static_cast<std::size_t>(n);
    }
    if (zip_fclose(file) != 0) {
        package.fail(context + "cannot read " + name + ": " + zip_strerror(archive));
    }
    return out;
}

// Inflates a deflated part with libdeflate, from the raw stream that libzip hands over,
// in one call into a buffer of the stated size, and checks its CRC-32. Returns nothing when
// the part is not a plain deflated one of believable size, or when anything at all does
// not match (a size or checksum that differs, a damaged stream): the part is then read
// again by inflate_streamed, so that every damaged part is reported as it always was.
std::optional<PartText> inflate_whole(zip_t* archive, std::unique_lock<std::mutex>& lock,
                                      zip_uint64_t index, const zip_stat_t& st,
                                      std::size_t package_size, InflationBudget& budget) {
    constexpr zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD |
                                    ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_CRC;
    if ((st.valid & needed) != needed || st.comp_method != ZIP_CM_DEFLATE ||
        st.encryption_method != ZIP_EM_NONE || st.size == 0 ||
        st.size > believed_size(st.size, st.comp_size) || st.comp_size > package_size) {
        return std::nullopt;
    }
    std::unique_ptr<char[]> raw(new char[st.comp_size]);
    zip_file_t* file = zip_fopen_index(archive, index, ZIP_FL_COMPRESSED);
    if (file == nullptr) {
        return std::nullopt;
    }
    const zip_int64_t n = zip_fread(file, raw.get(), st.comp_size);
    zip_fclose(file);
    if (n < 0 || static_cast<zip_uint64_t>(n) != st.comp_size) {
        return std::nullopt;
    }
    lock.unlock();  // inflation needs nothing of the archive: other parts are read meanwhile

    PartText out;
    out.lease = BudgetLease(budget, st.size);
    out.data.reset(new char[st.size]);
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    if (d == nullptr) {
        lock.lock();
        return std::nullopt;
    }
    std::size_t inflated = 0;
    const libdeflate_result result = libdeflate_deflate_decompress(
        d, raw.get(), st.comp_size, out.data.get(), st.size, &inflated);
    libdeflate_free_decompressor(d);
    if (result != LIBDEFLATE_SUCCESS || inflated != st.size ||
        libdeflate_crc32(0, out.data.get(), inflated) != st.crc) {
        lock.lock();
        return std::nullopt;
    }
    out.size = inflated;
    return out;
}

}  // namespace

void InflationBudget::acquire(std::size_t bytes) {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return in_use_ == 0 || in_use_ + bytes <= limit_; });
    in_use_ += bytes;
}

void InflationBudget::release(std::size_t bytes) {
    {
        const std::lock_guard lock(mutex_);
        in_use_ -= bytes;
    }
    freed_.notify_all();
}

Package::Package(std::string bytes, std::string display_name)
    : display_name_(std::move(display_name)), bytes_(std::move(bytes)), budget_(inflation_budget) {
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
    std::unique_lock lock(archive_mutex_);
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
    const auto at = static_cast<zip_uint64_t>(index);
    if (std::optional<PartText> whole =
            inflate_whole(archive_, lock, at, st, bytes_.size(), budget_)) {
        return std::move(*whole);
    }
    return inflate_streamed(archive_, at, st, name, context, *this);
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
