#!/usr/bin/env bash
# Builds the Debian package from a built tree and checks it as a user would meet it: the
# files it holds, its dependencies, the desktop entry, AppStream metadata and lintian, the
# man pages and bash completion against the tool's own --help, and both programs run from
# an unpacked copy with their resources found there. Run as root where dpkg can install
# packages (CI), it also installs the package for real, and checks that the catalogue lives
# in /var/lib/quorrin, that dpkg --verify stays clean through an install of a user's
# catalogue, a reinstall and two upgrades, and that remove and purge leave nothing behind.
# Usage: check_package.sh BUILD_DIR RUNTIME_DIR ICON_SIZE...
set -euo pipefail

build=$1
runtime=$2
shift 2
icon_sizes=("$@")

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The package, built into a folder of its own so that it never meets `make package`'s.
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$work/out/quorrin_${version}_$(dpkg --print-architecture).deb"
if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack could not build the package" >&2
    exit 1
fi
if [ ! -f "$deb" ]; then
    echo "FAIL: no $deb; cpack wrote: $(ls "$work/out")" >&2
    exit 1
fi

# The files a desktop program and its tool need, each where Debian looks for it.
expected=(
    usr/bin/quorrin
    usr/bin/quorrin-catalogue
    usr/share/quorrin/PROP_DATA.xlsx
    usr/share/quorrin/PROP_DATA.shipped.xlsx
    usr/share/quorrin/icons/BelmorthLOGODarksquare.ico
    usr/share/quorrin/icons/BelmorthLOGOsquareNobackgroundwhite.png
    usr/share/applications/quorrin.desktop
    usr/share/applications/quorrin-finder.desktop
    usr/share/metainfo/org.quorrin.quorrin.metainfo.xml
    usr/share/man/man1/quorrin.1.gz
    usr/share/man/man1/quorrin-catalogue.1.gz
    usr/share/bash-completion/completions/quorrin-catalogue
    usr/share/doc/quorrin/copyright
    usr/share/doc/quorrin/changelog.gz
)
for size in "${icon_sizes[@]}"; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/quorrin.png")
done
dpkg-deb -c "$deb" >"$work/listing"
awk '{print $6}' "$work/listing" | sed 's|^\./||' >"$work/contents"
for file in "${expected[@]}"; do
    grep -qxF "$file" "$work/contents" || fail "the package lacks $file"
done
stray=$(grep -v -e '^usr/bin/' -e '^usr/share/' -e '^usr/$' "$work/contents" || true)
[ -z "$stray" ] || fail "files outside /usr/bin and /usr/share: $stray"
for binary in usr/bin/quorrin usr/bin/quorrin-catalogue; do
    grep -q "^-rwxr-xr-x root/root .* \./$binary$" "$work/listing" ||
        fail "$binary is not an executable owned by root"
done
# The window's catalogue is a link into the package's state folder, which the maintainer
# scripts fill; the package itself holds nothing in /var.
state=/var/lib/quorrin
grep -q "^lrwxrwxrwx root/root .* \./usr/share/quorrin/PROP_DATA.xlsx -> $state/PROP_DATA.xlsx$" \
    "$work/listing" || fail "PROP_DATA.xlsx is no link to $state/PROP_DATA.xlsx: $(
        grep PROP_DATA "$work/listing")"
mkdir -p "$work/control"
dpkg-deb -e "$deb" "$work/control"
for script in preinst postinst postrm; do
    [ -x "$work/control/$script" ] || fail "the package has no maintainer script $script"
done

# Depends: the shared libraries found by dpkg-shlibdeps, and the fonts named by hand.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqcustomplot2.1-qt6 libzip4 libxlsxwriter4 libc6 fonts-liberation2; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done

# The validators, on the files as packaged.
dpkg -x "$deb" "$work/root"
root="$work/root"
for entry in quorrin quorrin-finder; do
    desktop-file-validate "$root/usr/share/applications/$entry.desktop" >"$work/desktop.log" 2>&1 ||
        fail "desktop-file-validate $entry.desktop: $(cat "$work/desktop.log")"
done
grep -qx 'Exec=quorrin --finder' "$root/usr/share/applications/quorrin-finder.desktop" ||
    fail "quorrin-finder.desktop does not start the Finder"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.quorrin.quorrin.metainfo.xml" \
    >"$work/appstream.log" 2>&1 || fail "appstreamcli validate: $(cat "$work/appstream.log")"
# lintian's errors fail the package; its warnings are for the maintainer to read.
if ! lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1; then
    fail "lintian: $(cat "$work/lintian.log")"
fi
grep '^[EW]: ' "$work/lintian.log" >&2 || true

# Man pages: well-formed for groff, and one for each program.
for page in quorrin quorrin-catalogue; do
    warnings=$(zcat "$root/usr/share/man/man1/$page.1.gz" | groff -man -ww -z 2>&1 || true)
    [ -z "$warnings" ] || fail "$page.1: groff says: $warnings"
done

# Every command of the tool, and every option of each (from the tool's own --help), is
# described in its man page's section and offered by bash completion.
tool="$root/usr/bin/quorrin-catalogue"
subcommands() { "$tool" "$@" --help | sed -n '/^Subcommands:/,$s/^  \([a-z][a-z]*\) .*/\1/p'; }
options() {
    "$tool" "$@" --help | sed -n 's/^ *\(-[a-zA-Z],\)\{0,1\}\(--[a-z][a-z-]*\).*/\2/p' |
        grep -vx -- --help
}
complete_words() {
    # $@: the words typed so far, the last one being completed.
    bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$0"
        COMP_WORDS=(quorrin-catalogue "$@")
        COMP_CWORD=$#
        COMP_LINE="${COMP_WORDS[*]}"
        COMP_POINT=${#COMP_LINE}
        _quorrin_catalogue quorrin-catalogue "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
        printf "%s\n" "${COMPREPLY[@]}"
    ' "$root/usr/share/bash-completion/completions/quorrin-catalogue" "$@"
}
manual=$(zcat "$root/usr/share/man/man1/quorrin-catalogue.1.gz")
# The man page's section of one command: from ".SS <command>" to the next heading.
man_section() {
    printf '%s\n' "$manual" | awk -v head=".SS $1" '
        index($0, head) == 1 { inside = 1; print; next }
        inside && /^\.S[SH] / { inside = 0 }
        inside { print }'
}
commands=()
offered=$(complete_words "")
for command in $(subcommands); do
    if [ "$command" = import ]; then
        for kind in $(subcommands import); do commands+=("import $kind"); done
    else
        commands+=("$command")
    fi
    grep -qxF -- "$command" <<<"$offered" || fail "completion does not offer the command $command"
done
[ ${#commands[@]} -ge 6 ] || fail "only ${#commands[@]} commands found in --help: ${commands[*]}"
for command in "${commands[@]}"; do
    section=$(man_section "$command")
    [ -n "$section" ] || fail "quorrin-catalogue.1 has no section for $command"
    # shellcheck disable=SC2086  # the command's words, split on purpose
    offered=$(complete_words $command --)
    # shellcheck disable=SC2086
    for option in $(options $command); do
        roff=${option//-/\\-}
        grep -qF -- "$roff" <<<"$section" ||
            fail "quorrin-catalogue.1 does not describe $option under $command"
        grep -qxF -- "$option" <<<"$offered" ||
            fail "completion does not offer $option after $command"
    done
done

# Both programs from the unpacked copy find the resources beside them, not the build's. The
# catalogue link leads out of the copy, so the copy gets what postinst makes of it.
rm "$root/usr/share/quorrin/PROP_DATA.xlsx"
cp "$root/usr/share/quorrin/PROP_DATA.shipped.xlsx" "$root/usr/share/quorrin/PROP_DATA.xlsx"
chmod 0644 "$root/usr/share/quorrin/PROP_DATA.xlsx"
env=(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime")
if ! report=$("$tool" check 2>&1); then
    fail "quorrin-catalogue check of the packaged catalogue failed: $report"
fi
[[ $report == "$root/usr/share/quorrin/PROP_DATA.xlsx: the window opens this catalogue"* ]] ||
    fail "check did not read the packaged catalogue: $report"
# rank lists every propeller that check counted, one csv row each under the header.
propellers=$(sed -n 's/^\([0-9][0-9]*\) propellers, .*/\1/p' <<<"$report")
ranked=$("$tool" rank --thrust 1 --velocity 25 --density 1.225 --format csv 2>&1) ||
    fail "rank of the packaged catalogue failed: $ranked"
[ -n "$propellers" ] && [ "$(wc -l <<<"$ranked")" -eq $((propellers + 1)) ] ||
    fail "rank did not list the ${propellers:-?} packaged propellers: $ranked"
# The window: "done" once the catalogue is read, and still running (icons loaded, window
# built) when the timeout ends it.
status=0
shown=$(cd "$work" && "${env[@]}" timeout 10 "$root/usr/bin/quorrin" 2>"$work/quorrin.err") ||
    status=$?
[ "$status" -eq 124 ] || fail "quorrin ended with status $status: $(cat "$work/quorrin.err")"
[ "$shown" = done ] || fail "quorrin printed '$shown', not 'done'"

# The package installed for real: only as root, with a dpkg that may install, and only where
# no Quorrin package nor its state folder is there already (a package of the machine's own
# is never touched). Package tests of other checkouts take turns through a lock.
if [ "$(id -u)" -ne 0 ] || [ ! -w /var/lib/dpkg ] || ! command -v dpkg >/dev/null; then
    echo "package: not installed for real (needs root and a dpkg that may install)"
else
    exec 9>/run/lock/quorrin-package-test.lock
    flock -w 600 9 || fail "waited 10 minutes for another package test"
    if dpkg-query -W -f='${Status}' quorrin 2>/dev/null | grep -qv '^unknown ok not-installed$' ||
        [ -e "$state" ]; then
        echo "package: not installed for real (a quorrin package or $state is there already)"
    else
        "$(dirname "$0")/check_installed_package.sh" "$build" "$deb" "$work" "$runtime" ||
            failures=$((failures + 1))
    fi
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) of $deb failed" >&2
    exit 1
fi
echo "package $deb: every check passed"
