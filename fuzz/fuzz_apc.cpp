// libFuzzer target: a maker's performance table through its importer, then the round trips of
// round_trip.h. Built with -DQUORRIN_FUZZ=ON and run by scripts/fuzz.
#include <cstddef>
#include <cstdint>

#include "importer_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorrin::fuzz::run_apc_input(data, size);
    return 0;
}
