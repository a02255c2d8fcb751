// UIUC file names and volume-export propeller names.
//
// Sizes are diameter x pitch in inches ("10x4.7") except for the millimetre families
// (ef, kpf, vp, pl: "130x70"); a ground-adjustable propeller names its diameter alone and
// then its blade angle ("nr640_5_15deg"). Where a name lost a size's decimal point
// ("125x75" for 12.5 x 7.5 in), an inch diameter above 30 or pitch above 20 is read as
// tenths: no propeller of those families comes near such sizes.
#include "core/catalogue/importers/uiuc_names.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "core/units.h"

namespace quorrin::uiuc {

namespace {

constexpr double kMaxInchDiameter = 30.0;
constexpr double kMaxInchPitch = 20.0;

// The millimetre families also have propellers named in inches ("pl 9x7.72" in a volume
// export, whose D column says 9 in): a size under one inch read as millimetres is no
// propeller of theirs, so such a size is read as inches.
constexpr double kMillimetresPerInch = metres_per_inch * 1000.0;

bool is_millimetre_family(const std::string& family) {
    static constexpr std::array<const char*, 4> families{"ef", "kpf", "vp", "pl"};
    return std::find(families.begin(), families.end(), family) != families.end();
}

std::optional<double> positive_decimal(const std::string& text) {
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) != 0)) {
        return std::nullopt;
    }
    double x = 0.0;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), x, std::chars_format::fixed);
    if (ec != std::errc() || end != text.data() + text.size() || !(x > 0.0) || !std::isfinite(x)) {
        return std::nullopt;
    }
    return x;
}

std::string shortest(double x) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

std::string two_decimals(double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", x);
    return buffer;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        out.push_back(text.substr(start, at - start));
        if (at == std::string::npos) {
            return out;
        }
        start = at + 1;
    }
}

bool all_digits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// A test id: a run number with the operator's initials ("2849cm", "jb0852", "3011TG").
bool is_test_id(const std::string& s) {
    const bool digit = std::any_of(s.begin(), s.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
    const bool alnum = std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0;
    });
    return !s.empty() && digit && alnum;
}

// Fills the size from "DxP", or false when it is not one.
bool set_size(Propeller& p, const std::string& size) {
    const std::size_t x = size.find('x');
    if (x == std::string::npos) {
        return false;
    }
    std::optional<double> d = positive_decimal(size.substr(0, x));
    std::optional<double> pitch = positive_decimal(size.substr(x + 1));
    if (!d || !pitch || *d > max_table_value || *pitch > max_table_value) {
        return false;
    }
    if (is_millimetre_family(p.family) && *d >= kMillimetresPerInch) {
        p.diameter_m = *d / 1000.0;
        p.diameter_in = std::round(*d / 25.4 * 100.0) / 100.0;
        p.pitch = *pitch;
        p.pitch_text = two_decimals(*pitch / 25.4);
        p.size_text = shortest(*d) + "x" + shortest(*pitch) + "mm";
        return true;
    }
    if (*d > kMaxInchDiameter) {
        *d /= 10.0;
    }
    if (*pitch > kMaxInchPitch) {
        *pitch /= 10.0;
    }
    p.diameter_in = *d;
    p.diameter_m = *d * metres_per_inch;
    p.pitch = *pitch;
    p.pitch_text = shortest(*pitch);
    p.size_text = shortest(*d) + "x" + p.pitch_text;
    return true;
}

// The blade-count token "3b".
std::optional<int> blade_count(const std::string& token) {
    if (token.size() < 2 || token.back() != 'b' || !all_digits(token.substr(0, token.size() - 1))) {
        return std::nullopt;
    }
    int n = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size() - 1, n);
    return ec == std::errc() && n >= 1 && n <= 12 ? std::optional<int>(n) : std::nullopt;
}

// The blade angle token "15deg".
std::optional<double> blade_angle(const std::string& token) {
    if (token.size() < 4 || token.compare(token.size() - 3, 3, "deg") != 0) {
        return std::nullopt;
    }
    return positive_decimal(token.substr(0, token.size() - 3));
}

// The propeller from the name's middle tokens: size, then blade count, angle, variants.
std::optional<Propeller> propeller_from(const std::string& family,
                                        const std::vector<std::string>& tokens) {
    Propeller p;
    p.family = family;
    if (tokens.empty()) {
        return std::nullopt;
    }
    std::size_t next = 1;
    if (!set_size(p, tokens[0])) {
        // A diameter in inches followed by a blade angle.
        const std::optional<double> d = positive_decimal(tokens[0]);
        const std::optional<double> angle =
            tokens.size() > 1 ? blade_angle(tokens[1]) : std::nullopt;
        if (!d || !angle || is_millimetre_family(family)) {
            return std::nullopt;
        }
        p.diameter_in = *d;
        p.diameter_m = *d * metres_per_inch;
        p.pitch = *angle;
        p.pitch_is_angle = true;
        p.pitch_text = shortest(*angle) + "deg";
        p.size_text = shortest(*d) + "in " + p.pitch_text;
        next = 2;
    }
    for (std::size_t i = next; i < tokens.size(); ++i) {
        if (const std::optional<int> n = blade_count(tokens[i])) {
            p.blades = *n;
        } else if (!tokens[i].empty()) {
            p.variant += (p.variant.empty() ? "" : " ") + tokens[i];
        }
    }
    return p;
}

}  // namespace

std::string Propeller::label() const {
    std::string out = family + " " + size_text;
    if (!variant.empty()) {
        out += " " + variant;
    }
    if (blades != 2) {
        out += " " + std::to_string(blades) + "b";
    }
    return out;
}

std::string Propeller::family_and_variant() const {
    std::string out = family;
    if (!variant.empty()) {
        out += " " + variant;
    }
    if (blades != 2) {
        out += " " + std::to_string(blades) + "b";
    }
    return out;
}

bool Propeller::same_as(const Propeller& other) const {
    if (family != other.family || diameter_in != other.diameter_in) {
        return false;
    }
    if (pitch_is_angle == other.pitch_is_angle) {
        return pitch == other.pitch && (pitch_is_angle || blades == other.blades);
    }
    // A pitch named for a blade angle: that of the blade at three quarters of the radius,
    // 0.75 pi D tan(angle), to the two decimals an export's name gives.
    const Propeller& angle = pitch_is_angle ? *this : other;
    const Propeller& named = pitch_is_angle ? other : *this;
    const double pitch_of_angle = 0.75 * std::numbers::pi * angle.diameter_in *
                                  std::tan(angle.pitch * std::numbers::pi / 180.0);
    return std::abs(named.pitch - pitch_of_angle) <= 0.005 + 1e-9;
}

bool Propeller::operator==(const Propeller& other) const {
    return family == other.family && diameter_m == other.diameter_m && pitch == other.pitch &&
           pitch_is_angle == other.pitch_is_angle && blades == other.blades &&
           variant == other.variant;
}

FileName parse_file_name(const std::string& name) {
    FileName out;
    static constexpr char kSuffix[] = ".txt";
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, kSuffix) != 0) {
        return out;
    }
    const std::vector<std::string> tokens = split(name.substr(0, name.size() - 4), '_');
    if (tokens.size() < 2 || tokens[0].empty()) {
        return out;
    }
    if (tokens.back() == "geom") {
        out.kind = FileName::Kind::Geometry;
        return out;
    }
    if (const auto at = std::find(tokens.begin() + 1, tokens.end(), "static"); at != tokens.end()) {
        out.kind = FileName::Kind::Static;
        // {fam}_{size}[_{n}b][_{variant}]_static_{testid}: the propeller as a run file names it.
        std::optional<Propeller> p =
            propeller_from(tokens[0], std::vector<std::string>(tokens.begin() + 1, at));
        if (p) {
            out.propeller = std::move(*p);
            out.sized = true;
        } else {
            out.stem = tokens[0];
            for (auto t = tokens.begin() + 1; t != at; ++t) {
                out.stem += "_" + *t;
            }
        }
        return out;
    }
    double rpm = 0.0;
    const std::string& rpm_text = tokens.back();
    if (tokens.size() < 4 || !all_digits(rpm_text) || !is_test_id(tokens[tokens.size() - 2]) ||
        std::from_chars(rpm_text.data(), rpm_text.data() + rpm_text.size(), rpm).ec !=
            std::errc() ||
        !(rpm > 0.0) || rpm > max_table_value) {
        return out;
    }
    const std::vector<std::string> middle(tokens.begin() + 1, tokens.end() - 2);
    std::optional<Propeller> p = propeller_from(tokens[0], middle);
    if (!p) {
        out.kind = FileName::Kind::NoSize;
        out.rpm = rpm;
        out.propeller.family = tokens[0];
        out.stem = tokens[0];
        for (const std::string& t : middle) {
            out.stem += "_" + t;
        }
        return out;
    }
    out.kind = FileName::Kind::Run;
    out.propeller = std::move(*p);
    out.rpm = rpm;
    return out;
}

std::optional<Propeller> parse_prop_name(const std::string& text) {
    // "{family} {size} - {blades}"
    const std::size_t space = text.find(' ');
    const std::size_t dash = text.rfind(" - ");
    if (space == std::string::npos || dash == std::string::npos || dash <= space) {
        return std::nullopt;
    }
    const std::string family = text.substr(0, space);
    const std::string size = text.substr(space + 1, dash - space - 1);
    const std::string blades = text.substr(dash + 3);
    if (family.empty() || !all_digits(blades) || blades.size() > 2) {
        return std::nullopt;
    }
    std::optional<Propeller> p = propeller_from(family, {size});
    if (!p) {
        return std::nullopt;
    }
    p->blades = std::stoi(blades);
    if (p->blades < 1) {
        return std::nullopt;
    }
    return p;
}

}  // namespace quorrin::uiuc
