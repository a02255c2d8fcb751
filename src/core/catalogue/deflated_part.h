#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <zip.h>

namespace quorrin {

// A workbook part deflated in one step by libdeflate, with what the archive's directory
// records of it.
struct DeflatedPart {
    std::string compressed;  // raw deflate stream
    std::uint64_t size = 0;  // of the text
    std::uint32_t crc = 0;   // CRC-32 of the text
};

// libdeflate's fastest level: about as small as zlib's default level makes the sheets (the
// file of a 21,638-point catalogue 0.93 MB against 0.94 MB), in a third of its time.
inline constexpr int part_deflate_level = 1;

// Deflates text; throws CatalogueError (led by what) when it cannot.
DeflatedPart deflate_part(std::string_view text, const std::string& what);

// A libzip source that hands part over as already deflated data, so that libzip copies it
// into the archive as it is, without compressing it again. part must outlive the archive's
// close. nullptr, with the archive's error set, when the source cannot be made.
zip_source_t* deflated_source(zip_t* archive, const DeflatedPart& part);

}  // namespace quorrin
