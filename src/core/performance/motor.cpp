#include "core/performance/motor.h"

#include <array>
#include <cmath>
#include <numbers>

#include "core/catalogue/importers/csv.h"
#include "core/errors.h"
#include "core/number_text.h"
#include "core/quoted_field.h"
#include "core/units.h"

namespace quorrin {

namespace {

constexpr double milliamp_hours_per_amp_minute = 1000.0 / 60.0;

}  // namespace

Drive drive(const Motor& motor, const DesignResult& point, const Supply& supply) {
    Drive d;
    if (point.status == DesignStatus::none) {
        return d;
    }
    d.valid = true;
    const double kt = seconds_per_minute / (2 * std::numbers::pi * motor.kv);  // N-m/A
    d.current = point.torque / kt + motor.i0;
    d.voltage = point.rpm / motor.kv + d.current * motor.rm;
    d.input_power = d.voltage * d.current;
    d.motor_efficiency = point.power / d.input_power;
    d.system_efficiency = point.efficiency * d.motor_efficiency;
    d.feasible = true;
    if (supply.voltage) {
        d.throttle = d.voltage / *supply.voltage;
        d.feasible =
            d.voltage <= *supply.voltage && (!motor.max_current || d.current <= *motor.max_current);
    }
    if (supply.capacity_mah) {
        d.endurance =
            *supply.capacity_mah * supply.usable / d.current / milliamp_hours_per_amp_minute;
    }
    return d;
}

std::string motor_problem(const Motor& motor) {
    const auto finite = [](double x) { return std::isfinite(x); };
    if (!finite(motor.kv) || !(motor.kv > 0)) {
        return "Kv " + double_text(motor.kv) + " is not a positive number";
    }
    if (!finite(motor.rm) || motor.rm < 0) {
        return "Rm " + double_text(motor.rm) + " is not a number of 0 or more";
    }
    if (!finite(motor.i0) || motor.i0 < 0) {
        return "I0 " + double_text(motor.i0) + " is not a number of 0 or more";
    }
    if (motor.max_current && (!finite(*motor.max_current) || !(*motor.max_current > 0))) {
        return "the maximum current " + double_text(*motor.max_current) +
               " is not a positive number";
    }
    return {};
}

std::vector<Motor> read_motor_list(const std::filesystem::path& path) {
    const CsvTable table = read_csv_file(path);
    const std::string& file = table.display_name;
    if (table.records.empty()) {
        throw CatalogueError(file +
                             ": the motor list is empty; its first line names the columns "
                             "name,kv,rm,i0,max_current");
    }
    constexpr std::array<const char*, 5> names = {"name", "kv", "rm", "i0", "max_current"};
    std::array<std::size_t, 5> column{};
    const CsvRecord& header = table.records.front();
    for (std::size_t c = 0; c < names.size(); ++c) {
        std::size_t found = header.fields.size();
        for (std::size_t f = 0; f < header.fields.size(); ++f) {
            if (header.fields[f].text == names[c]) {
                found = f;
                break;
            }
        }
        if (found == header.fields.size()) {
            throw CatalogueError(line_location(file, header.line) +
                                 ": the header has no column \"" + names[c] +
                                 "\" (expected name,kv,rm,i0,max_current)");
        }
        column[c] = found;
    }

    std::vector<Motor> motors;
    for (std::size_t r = 1; r < table.records.size(); ++r) {
        const CsvRecord& record = table.records[r];
        const std::string where = line_location(file, record.line) + ": ";
        const auto field = [&](std::size_t c) -> std::string_view {
            if (column[c] >= record.fields.size()) {
                throw CatalogueError(where + "the row has no " + names[c] + " field");
            }
            return record.fields[column[c]].text;
        };
        const auto number = [&](std::size_t c) {
            const std::optional<double> value = csv_number(field(c));
            if (!value) {
                throw CatalogueError(where + names[c] + " " + quoted_field(field(c)) +
                                     " is not a number");
            }
            return *value;
        };
        Motor motor;
        motor.name = field(0);
        motor.kv = number(1);
        motor.rm = number(2);
        motor.i0 = number(3);
        if (field(4).find_first_not_of(" \t") != std::string_view::npos) {
            motor.max_current = number(4);
        }
        if (const std::string problem = motor_problem(motor); !problem.empty()) {
            throw CatalogueError(where + problem);
        }
        motors.push_back(std::move(motor));
    }
    if (motors.empty()) {
        throw CatalogueError(file + ": the motor list holds no motor");
    }
    return motors;
}

}  // namespace quorrin
