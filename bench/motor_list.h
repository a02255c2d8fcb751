#pragma once

#include <string>
#include <vector>

#include "core/performance/motor.h"

namespace quorrin::bench {

// 1,000 motors over the usual range of small brushless motors.
inline std::vector<Motor> motor_list() {
    std::vector<Motor> motors;
    for (int m = 0; m < 1000; ++m) {
        Motor motor;
        motor.name = "motor " + std::to_string(m + 1);
        motor.kv = 300 + 2.5 * m;
        motor.rm = 0.02 + 0.0003 * (m % 400);
        motor.i0 = 0.2 + 0.002 * (m % 500);
        if (m % 3 != 0) {
            motor.max_current = 10 + (m % 50);
        }
        motors.push_back(motor);
    }
    return motors;
}

}  // namespace quorrin::bench
