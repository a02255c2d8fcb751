#pragma once

namespace quorrin {

// The window round a design point in which a closest point counts as a match: by default
// the zoom plot's +-5 m/s and +-1 N, which the ranking takes unless asked otherwise.
struct MatchWindow {
    double velocity = 5.0;  // m/s either side
    double thrust = 1.0;    // N either side
};

// The zoom plot's window.
inline constexpr MatchWindow zoom_window{};

}  // namespace quorrin
