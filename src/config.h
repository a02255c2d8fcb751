#pragma once

namespace quorrin::config {

// Whether error reports carry the call trace of where the error arose. True in the
// delivered program; a program compiled with QUORRIN_DEBUG_OFF defined (the test suite's
// quorrin_nodebug, src/CMakeLists.txt) reports only the error's kind and message.
#ifdef QUORRIN_DEBUG_OFF
inline constexpr bool DEBUG = false;
#else
inline constexpr bool DEBUG = true;
#endif

}  // namespace quorrin::config
