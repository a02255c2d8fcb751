#pragma once

namespace quorrin::config {

// Whether error reports carry the call trace of where the error arose. True in the
// delivered build; a build configured with -DQUORRIN_DEBUG=OFF reports only the error's
// kind and message.
#ifdef QUORRIN_DEBUG_OFF
inline constexpr bool DEBUG = false;
#else
inline constexpr bool DEBUG = true;
#endif

}  // namespace quorrin::config
