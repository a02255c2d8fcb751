/*
 * Compresses a text to a raw deflate stream in memory and hands it to libzip through a callback
 * source. deflate_part comes first and fills in the stream, size and CRC; deflated_source then
 * wraps that part, which it borrows and does not copy. The callback's state, a Reading, belongs to
 * the libzip source once that exists and goes away with it.
 */
#include "core/catalogue/deflated_part.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/errors.h"

namespace quorrin {

namespace {

// Lets unique_ptr release the compressor on each way out of deflate_part, the throws included.
struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// The source's state: the part and how far it has been read.
struct Reading {
    explicit Reading(const DeflatedPart* p) : part(p) { zip_error_init(&error); }
    ~Reading() { zip_error_fini(&error); }
    // The error is initialised and released in a pair, so a copy would release the same contents
    // twice.
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    const DeflatedPart* part;
    std::size_t offset = 0;
    zip_error_t error;
};

// Answers libzip's commands. A failure stores its reason in the state's error and returns -1, and
// libzip fetches the reason with ZIP_SOURCE_ERROR.
zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* reading = static_cast<Reading*>(state);
    const DeflatedPart& part = *reading->part;
    switch (command) {
        case ZIP_SOURCE_OPEN:
            // Rewinds, so a source opened again delivers the whole stream again.
            reading->offset = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            const std::size_t left = part.compressed.size() - reading->offset;
            // Returning 0 once nothing is left marks the end: 100000 bytes asked for in steps of
            // 65536 come as 65536, 34464 and 0.
            const std::size_t n = std::min<std::size_t>(left, length);
            std::memcpy(data, part.compressed.data() + reading->offset, n);
            reading->offset += n;
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            if (length < sizeof(zip_stat_t)) {
                zip_error_set(&reading->error, ZIP_ER_INVAL, 0);
                return -1;
            }
            auto* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            // Compressed data with its method, sizes and CRC: libzip copies it unchanged.
            stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
            // The size before compression; comp_size is the stream's own length. The CRC likewise
            // covers the uncompressed text, as the zip format requires.
            stat->size = part.size;
            stat->comp_size = part.compressed.size();
            stat->comp_method = ZIP_CM_DEFLATE;
            stat->crc = part.crc;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&reading->error, data, length);
        case ZIP_SOURCE_FREE:
            // Frees only the reading state; the part stays with the caller.
            delete reading;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // Lists the commands handled above and ends with -1, which closes the argument list.
            // Seeking is not among them, so the stream is read from front to back.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&reading->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
    }
}

}  // namespace

DeflatedPart deflate_part(std::string_view text, const std::string& what) {
    std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
        libdeflate_alloc_compressor(part_deflate_level));
    if (!compressor) {
        throw CatalogueError(what + ": cannot start the compressor");
    }
    DeflatedPart part;
    part.size = text.size();
    part.crc = static_cast<std::uint32_t>(libdeflate_crc32(0, text.data(), text.size()));
    // The bound is the largest size the stream can take for this length, so the one call below has
    // room even for text that does not shrink. The string is cut to the n bytes used afterwards.
    part.compressed.resize(libdeflate_deflate_compress_bound(compressor.get(), text.size()));
    const std::size_t n = libdeflate_deflate_compress(
        compressor.get(), text.data(), text.size(), part.compressed.data(), part.compressed.size());
    // Zero means the output did not fit. Even an empty text gives a stream of some bytes, so it
    // does not end up here.
    if (n == 0) {
        throw CatalogueError(what + ": cannot compress");
    }
    part.compressed.resize(n);
    return part;
}

zip_source_t* deflated_source(zip_t* archive, const DeflatedPart& part) {
    auto* reading = new Reading(&part);
    zip_source_t* source = zip_source_function(archive, callback, reading);
    if (source == nullptr) {
        // Without a source there will be no ZIP_SOURCE_FREE to release the state, so it is deleted
        // here. After success a delete here would free it twice.
        delete reading;
    }
    return source;
}

}  // namespace quorrin
