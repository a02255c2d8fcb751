// libFuzzer target: the bytes of a catalogue workbook through the reader and the
// propeller tables, as start-up reads them. Built with -DQUORRIN_FUZZ=ON and run by
// scripts/fuzz.
#include <cstddef>
#include <cstdint>

#include "workbook_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorrin::fuzz::run_workbook_input(data, size);
    return 0;
}
