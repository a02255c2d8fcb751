#!/usr/bin/env bash
# The Debian package installed for real with dpkg, as root, on a machine where it is not
# installed: the installed catalogue lives in /var/lib/quorrin behind the link, dpkg --verify
# stays clean, an upgrade from a package of the older layout (the catalogue a plain file in
# /usr/share/quorrin) moves the user's catalogue over, reinstalls and upgrades keep it, and
# remove then purge leave nothing of Quorrin. Whatever happens, the package and its state
# folder are purged at the end.
# Usage: check_installed_package.sh BUILD_DIR DEB WORK_DIR RUNTIME_DIR
set -euo pipefail

build=$1
deb=$2
work=$3/installed
runtime=$4
state=/var/lib/quorrin
share=/usr/share/quorrin
mkdir -p "$work"

failures=0
step="start"
fail() {
    echo "FAIL [installed package, $step]: $*" >&2
    failures=$((failures + 1))
}

# dpkg refuses at once while another package manager holds its lock: retried for a while.
run_dpkg() {
    local tries=0
    until dpkg "$@" >"$work/dpkg.log" 2>&1; do
        tries=$((tries + 1))
        if ! grep -q 'lock' "$work/dpkg.log" || [ "$tries" -ge 120 ]; then
            cat "$work/dpkg.log" >&2
            return 1
        fi
        sleep 1
    done
}
cleanup() {
    if dpkg-query -W -f='${Status}' quorrin 2>/dev/null | grep -qv 'not-installed'; then
        run_dpkg --purge quorrin || echo "could not purge the quorrin package" >&2
    fi
    rm -rf "$state"
}
trap cleanup EXIT

# The same package at other versions: one of the older layout (no link, no maintainer
# scripts), and a later one.
version=$(dpkg-deb -f "$deb" Version)
package_at() {
    local out="$work/$1"
    shift
    cpack --config "$build/CPackConfig.cmake" -B "$out" "$@" >"$out.log" 2>&1 ||
        { cat "$out.log" >&2; return 1; }
    ls "$out"/quorrin_*.deb
}
old_deb=$(package_at old -D CPACK_PACKAGE_VERSION=0.9 -D CPACK_CUSTOM_INSTALL_VARIABLES= \
    -D CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA=)
later_deb=$(package_at later -D "CPACK_PACKAGE_VERSION=${version}+1")

tool=/usr/bin/quorrin-catalogue

verify_clean() {
    local said
    said=$(dpkg --verify quorrin 2>&1) || fail "dpkg --verify failed: $said"
    [ -z "$said" ] || fail "dpkg --verify: $said"
}
# The files in /usr/share/quorrin are exactly the package's.
share_is_the_packages() {
    local packaged present
    packaged=$(dpkg -L quorrin | grep "^$share/" | sort)
    present=$(find "$share" -mindepth 1 | sort)
    [ "$packaged" = "$present" ] || fail "$share holds other files than the package's:
$(diff <(echo "$packaged") <(echo "$present") || true)"
}
same() { cmp -s "$1" "$2" || fail "$1 differs from $2"; }

# A first install: the catalogue made from the shipped one, writable by root alone, read by
# both programs through the link.
step="first install"
run_dpkg --install "$deb" || fail "dpkg --install $deb failed"
[ "$(readlink "$share/PROP_DATA.xlsx")" = "$state/PROP_DATA.xlsx" ] || fail "no link"
same "$state/PROP_DATA.xlsx" "$share/PROP_DATA.shipped.xlsx"
[ "$(stat -c '%a %U' "$state/PROP_DATA.xlsx")" = "644 root" ] ||
    fail "catalogue mode $(stat -c '%a %U' "$state/PROP_DATA.xlsx")"
report=$("$tool" check 2>&1) || fail "check: $report"
[[ $report == "$share/PROP_DATA.xlsx: the window opens this catalogue"* ]] || fail "check: $report"
shown=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
    XDG_RUNTIME_DIR="$runtime" timeout 10 /usr/bin/quorrin 2>"$work/quorrin.err") || true
[ "$shown" = done ] || fail "quorrin printed '$shown': $(cat "$work/quorrin.err")"
verify_clean
share_is_the_packages

# A user's catalogue: the shipped one with one point's efficiency changed, written by the
# tool's own export and import.
mine="$work/mine.xlsx"
"$tool" export "$share/PROP_DATA.shipped.xlsx" -o "$work/tables" 2>"$work/export.log" ||
    fail "export: $(cat "$work/export.log")"
awk -F, -v OFS=, '$1 == "1" { $5 = "0.5" } { print }' "$work/tables/points.csv" \
    >"$work/points.csv"
sed '/^# book /d' "$work/points.csv" >"$work/tables/points.csv"
sed -i '/^# book /d' "$work/tables/propellers.csv"
"$tool" import csv "$work/tables/propellers.csv" "$work/tables/points.csv" -o "$mine" \
    2>"$work/import.log" || fail "import: $(cat "$work/import.log")"
cmp -s "$mine" "$share/PROP_DATA.shipped.xlsx" && fail "the user's catalogue is the shipped one"

step="install of a user's catalogue"
said=$("$tool" install "$mine" 2>&1) || fail "install: $said"
same "$state/PROP_DATA.xlsx" "$mine"
same "$state/PROP_DATA.xlsx.bak" "$share/PROP_DATA.shipped.xlsx"
[ -e "$state/.PROP_DATA.xlsx.lock" ] || fail "no lock beside the catalogue"
verify_clean
share_is_the_packages

step="install --shipped"
said=$("$tool" install --shipped 2>&1) || fail "install --shipped: $said"
same "$state/PROP_DATA.xlsx" "$share/PROP_DATA.shipped.xlsx"
said=$("$tool" install "$mine" 2>&1) || fail "install: $said"
verify_clean

step="reinstall"
run_dpkg --install "$deb" || fail "dpkg --install again failed"
same "$state/PROP_DATA.xlsx" "$mine"
verify_clean
share_is_the_packages

step="upgrade"
run_dpkg --install "$later_deb" || fail "dpkg --install $later_deb failed"
same "$state/PROP_DATA.xlsx" "$mine"
same "$state/PROP_DATA.xlsx.bak" "$share/PROP_DATA.shipped.xlsx"
verify_clean
share_is_the_packages

# Remove keeps the state folder for a reinstall; purge takes it too. Nothing the package
# held is left.
step="remove"
packaged=$(dpkg -L quorrin | sort)
run_dpkg --remove quorrin || fail "dpkg --remove failed"
[ ! -e "$share" ] || fail "$share left after remove: $(ls -A "$share")"
same "$state/PROP_DATA.xlsx" "$mine"
step="purge"
run_dpkg --purge quorrin || fail "dpkg --purge failed"
[ ! -e "$state" ] || fail "$state left after purge: $(ls -A "$state")"
while read -r path; do
    if [ -e "$path" ] && [ ! -d "$path" ]; then
        fail "$path left after purge"
    fi
done <<<"$packaged"
for folder in "$share" /usr/share/doc/quorrin; do
    [ ! -e "$folder" ] || fail "$folder left after purge"
done
dpkg-query -W -f='${Status}' quorrin 2>/dev/null | grep -qv 'not-installed' &&
    fail "dpkg still knows the package: $(dpkg-query -W -f='${Status}' quorrin)"

# An upgrade from the older layout: the catalogue a user installed into /usr/share/quorrin,
# its backup and the install lock move out of dpkg's files.
step="upgrade from the older layout"
run_dpkg --install "$old_deb" || fail "dpkg --install $old_deb failed"
[ -f "$share/PROP_DATA.xlsx" ] && [ ! -L "$share/PROP_DATA.xlsx" ] || fail "no plain catalogue"
said=$("$tool" install "$mine" 2>&1) || fail "install into the older layout: $said"
[ -e "$share/.PROP_DATA.xlsx.lock" ] && [ -e "$share/PROP_DATA.xlsx.bak" ] ||
    fail "the older layout has no lock or backup: $(ls -A "$share")"
run_dpkg --install "$deb" || fail "dpkg --install $deb over $old_deb failed"
same "$state/PROP_DATA.xlsx" "$mine"
same "$state/PROP_DATA.xlsx.bak" "$share/PROP_DATA.shipped.xlsx"
verify_clean
share_is_the_packages
run_dpkg --purge quorrin || fail "dpkg --purge failed"
[ ! -e "$state" ] && [ ! -e "$share" ] || fail "left after purge: $(ls -A "$state" "$share" 2>&1)"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) of the installed package failed" >&2
    exit 1
fi
echo "package installed, upgraded, removed and purged: every check passed"
