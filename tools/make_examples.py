#!/usr/bin/python3
"""Writes the sample inputs of examples/, which the README's examples use.

Usage: tools/make_examples.py [OUT_DIR]   (default: examples)

Every number comes from one simple model of a two-bladed propeller, written for these
examples: thrust and power coefficients over the advance ratio J = V / (n D),

    CT(J) = CT0 (1 - (J / J0)^2)         CP(J) = CP0 (1 + 0.15 J / J0 - 0.75 (J / J0)^2)

with the zero-thrust advance ratio J0 = 1.05 P / D + 0.12, CT0 = 0.085 + 0.03 P / D and
CP0 = 0.016 + 0.058 P / D, and a mild rise of both with the speed (the Reynolds number;
thrust a little more than power). Its
efficiency J CT / CP peaks at about 0.7, its static figure of merit is about 0.5. The files take the public layouts: UIUC
Propeller Data Site run files (with a static test of each propeller, and a geometry file, which the import skips),
the maker's performance tables, test-stand exports and a motor list.
"""

import math
import os
import sys

RHO = 1.225  # kg/m^3, sea level
INCH = 0.0254  # m
LBF = 4.4482216152605  # N
MPH = 0.44704  # m/s
W_PER_HP = 745.7
SOUND = 340.3  # m/s


def coefficients(diameter, pitch, rpm, j):
    ratio = pitch / diameter
    j0 = 1.05 * ratio + 0.12
    faster = (rpm - 5000) / 1000
    x = j / j0
    ct = (0.085 + 0.03 * ratio) * (1 - x * x) * (1 + 0.02 * faster)
    cp = (0.016 + 0.058 * ratio) * (1 + 0.15 * x - 0.75 * x * x) * (1 + 0.008 * faster)
    return ct, cp, j0


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def uiuc(out):
    """Run files named family_size_test_RPM.txt: J CT CP eta from J = 0.1 to near J0."""
    props = [(10, 5, "0101", [4000, 5000, 6000]), (9, 6, "0201", [4500, 5500, 6500]),
             (11, 7, "0301", [3500, 4500, 5500])]
    for diameter, pitch, test, speeds in props:
        for k, rpm in enumerate(speeds):
            _, _, j0 = coefficients(diameter, pitch, rpm, 0)
            lines = []
            # The newer volumes begin with the RPM measured over the run.
            if diameter == 11:
                lines += ["RPM average =  %d" % (rpm + 12 - 8 * k), ""]
            lines.append("J       CT       CP       eta")
            steps = 9
            for i in range(steps):
                j = 0.1 + (0.92 * j0 - 0.1) * i / (steps - 1)
                ct, cp, _ = coefficients(diameter, pitch, rpm, j)
                lines.append("%.3f   %.4f   %.4f   %.3f" % (j, ct, cp, j * ct / cp))
            name = "qr_%dx%d_%s%s_%d.txt" % (diameter, pitch, test[:3], str(k + 1), rpm)
            write(os.path.join(out, "uiuc", name), "\n".join(lines) + "\n")
    # A static test of each propeller (RPM CT CP: its hover data), and the blade geometry of
    # one, which the import skips.
    for diameter, pitch, test, _ in props:
        static = ["RPM       CT        CP"]
        for rpm in range(2000, 7001, 1000):
            ct, cp, _ = coefficients(diameter, pitch, rpm, 0)
            static.append("%d      %.4f    %.4f" % (rpm, ct, cp))
        name = "qr_%dx%d_static_%s00.txt" % (diameter, pitch, test[:2])
        write(os.path.join(out, "uiuc", name), "\n".join(static) + "\n")
    geometry = ["r/R       c/R       beta"]
    for r in (0.15, 0.3, 0.45, 0.6, 0.75, 0.9, 1.0):
        beta = math.degrees(math.atan(5 / (math.pi * 10 * r)))
        geometry.append("%.2f      %.3f     %.1f" % (r, 0.18 - 0.08 * r, beta))
    write(os.path.join(out, "uiuc", "qr_10x5_geom.txt"), "\n".join(geometry) + "\n")


def maker_table(out, diameter, pitch, size_text, file_name):
    """A performance table: blocks under PROP RPM = N, rows from V = 0 to near zero thrust."""
    d = diameter * INCH
    rows = ["         %s (%s)" % (size_text, file_name), "",
            "         =========  PERFORMANCE DATA (versus advance ratio and MPH)  ========", "",
            "         DEFINITIONS:", "         J=V/nD (advance ratio)", "", ""]
    header = ("   V          J           Pe          Ct          Cp         PWR        Torque"
              "     Thrust     PWR       Torque     Thrust    THR/PWR     Mach     Reyn     FOM")
    units = ("  (mph)     (Adv_Ratio)     -           -           -         (Hp)      (In-Lbf)"
             "    (Lbf)      (W)        (N-m)       (N)       (g/W)       -        -       -")
    for rpm in range(2000, 8001, 2000):
        n = rpm / 60
        _, _, j0 = coefficients(diameter, pitch, rpm, 0)
        rows += ["         PROP RPM =       %d" % rpm, "", header, units, ""]
        steps = 8
        for i in range(steps + 1):
            j = j0 * i / steps
            v = j * n * d
            if i == steps:
                rows.append("    %5.2f    %.4f" % (v / MPH, j))  # cut short, as published
                break
            ct, cp, _ = coefficients(diameter, pitch, rpm, j)
            thrust = ct * RHO * n * n * d ** 4
            power = cp * RHO * n ** 3 * d ** 5
            torque = power / (2 * math.pi * n)
            eta = j * ct / cp if j > 0 else 0.0
            tip = math.hypot(math.pi * n * d, v) / SOUND
            reynolds = 0.75 * math.pi * n * d * 0.1 * d / 1.46e-5
            merit = (ct ** 1.5 / (math.sqrt(2) * cp)) if j == 0 else 0.0
            rows.append("    %5.2f    %.4f    %.4f    %.4f    %.4f     %.4f     %.4f     %.3f"
                        "     %5.1f     %.3f     %.3f    %6.2f    %.2f   %6d    %.4f"
                        % (v / MPH, j, eta, ct, cp, power / W_PER_HP,
                           torque / (LBF * INCH), thrust / LBF, power, torque, thrust,
                           thrust / 9.80665 * 1000 / power, tip, reynolds, merit))
        rows.append("")
    write(os.path.join(out, "apc", file_name), "\n".join(rows) + "\n")


def stand(out):
    """Tunnel runs of a 12x6 on a test stand, and a sweep of a second file without a
    propeller column."""
    d_in, p_in = 12, 6
    d = d_in * INCH
    header = ('"Time (s)","ESC signal (µs)","Airspeed (m/s)","Thrust (gf)","Torque (N·m)",'
              '"Motor Optical Speed (RPM)","Motor Electrical Speed (RPM)",'
              '"Propeller Mech. Efficiency (gf/W)","Propeller",')
    runs = {"run1.csv": [3000, 4000], "run2.csv": [5000, 6000]}
    time = 0.0
    for name, speeds in runs.items():
        lines = ["\ufeff" + header]
        for rpm in speeds:
            n = rpm / 60
            # The first row of each speed is static: the import drops it.
            for v in (0.0, 4.0, 6.0, 8.0, 10.0, 12.0):
                j = v / (n * d)
                ct, cp, j0 = coefficients(d_in, p_in, rpm, j)
                if j >= 0.95 * j0:
                    break
                rho = 1.18  # the test's air
                thrust = ct * rho * n * n * d ** 4
                power = cp * rho * n ** 3 * d ** 5
                torque = power / (2 * math.pi * n)
                esc = 1100 + (rpm - 2000) * 0.1
                lines.append("%.1f,%d,%.2f,%.1f,%.4f,%d,%d,%.2f,12x6,"
                             % (time, esc, v, thrust / 9.80665 * 1000, torque, rpm, rpm * 7,
                                thrust / 9.80665 * 1000 / power))
                time += 2.5
        write(os.path.join(out, "stand", name), "\r\n".join(lines) + "\r\n")

    lines = ["Airspeed (km/h);RPM;Thrust (N);Shaft power (W)"]
    for rpm in (4500, 5500):
        n = rpm / 60
        for v_kmh in (10, 20, 30, 40, 50):
            v = v_kmh / 3.6
            j = v / (n * d)
            ct, cp, _ = coefficients(d_in, p_in, rpm, j)
            lines.append("%d;%d;%.3f;%.2f" % (v_kmh, rpm, ct * RHO * n * n * d ** 4,
                                              cp * RHO * n ** 3 * d ** 5))
    write(os.path.join(out, "stand", "thrust_sweep.csv"), "\n".join(lines) + "\n")


def motors(out):
    """Brushless motors by Kv (RPM/V), winding resistance (ohm), no-load current (A) and
    maximum current (A)."""
    rows = ["name,kv,rm,i0,max_current",
            "QM2204-2300,2300,0.085,0.7,14",
            "QM2212-1400,1400,0.12,0.5,18",
            "QM2814-1100,1100,0.075,0.6,25",
            "QM3508-700,700,0.11,0.4,20",
            "QM2306-1900,1900,0.09,0.8,"]
    write(os.path.join(out, "motors.csv"), "\n".join(rows) + "\n")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "examples"
    uiuc(out)
    maker_table(out, 10, 5, "10x5", "PER3_10x5.dat")
    maker_table(out, 9, 6, "9x6", "PER3_9x6.dat")
    stand(out)
    motors(out)


if __name__ == "__main__":
    main()
