// libFuzzer target: a motor list through its reader, then written again and read back. Built
// with -DQUORRIN_FUZZ=ON and run by scripts/fuzz.
#include <cstddef>
#include <cstdint>

#include "importer_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorrin::fuzz::run_motor_list_input(data, size);
    return 0;
}
