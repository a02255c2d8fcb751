#pragma once

#include <cstdio>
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

// The same motors as a motor list file reads them (name,kv,rm,i0,max_current), the
// numbers to six significant digits.
inline std::string motor_list_csv() {
    std::string text = "name,kv,rm,i0,max_current\n";
    char line[160];
    for (const Motor& motor : motor_list()) {
        std::snprintf(line, sizeof line, ",%g,%g,%g,", motor.kv, motor.rm, motor.i0);
        text += motor.name;
        text += line;
        if (motor.max_current) {
            std::snprintf(line, sizeof line, "%g", *motor.max_current);
            text += line;
        }
        text += '\n';
    }
    return text;
}

}  // namespace quorrin::bench
