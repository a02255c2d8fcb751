#!/usr/bin/env bash
# scripts/install-deps run against stand-ins for dpkg-query, id, sudo and apt-get, on a PATH
# that holds only those and the few programs the script uses, so that each case decides
# what is installed, who runs it and whether sudo exists or refuses.
# Usage: check_install_deps.sh SOURCE_DIR [PYTHON]
# PYTHON (default /usr/bin/python3) is the system's, which has Debian's pyte.
set -euo pipefail

source_dir=$1
python=${2:-/usr/bin/python3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL [$case_name]: $*" >&2
    failures=$((failures + 1))
}

# The stand-ins. Each records its call in $STUB_CALLS.
mkdir -p "$work/stubs"
cat >"$work/stubs/dpkg-query" <<'STUB'
#!/bin/bash
# -W -f=FORMAT PACKAGE...: "NAME install ok installed" for those in $STUB_INSTALLED.
shift 2
for p in "$@"; do
    if [ "$STUB_INSTALLED" = all ] || grep -qxF "$p" <<<"$STUB_INSTALLED"; then
        echo "$p install ok installed"
    else
        echo "$p unknown ok not-installed"
    fi
done
STUB
cat >"$work/stubs/id" <<'STUB'
#!/bin/bash
echo "$STUB_UID"
STUB
cat >"$work/stubs/sudo" <<'STUB'
#!/bin/bash
echo "sudo $*" >>"$STUB_CALLS"
if [ "$1" = -v ]; then
    if [ "$STUB_SUDO" = refuse ]; then
        echo "Sorry, user bob may not run sudo on vm." >&2
        exit 1
    fi
    exit 0
fi
# Debian's sudoers has "Defaults use_pty": sudo then holds the user's terminal in raw mode
# (no carriage return added to a line feed) while the command runs.
if [ "${STUB_SUDO_PTY:-}" = raw ] && [ -t 0 ]; then
    saved=$(stty -g)
    stty raw -echo
    status=0
    env "$@" || status=$?
    stty "$saved"
    exit "$status"
fi
exec env "$@"
STUB
cat >"$work/stubs/apt-get" <<'STUB'
#!/bin/bash
echo "apt-get $* (DEBIAN_FRONTEND=$DEBIAN_FRONTEND)" >>"$STUB_CALLS"
if [ "$1" = install ]; then
    echo "Get:1 http://deb.debian.org/debian bookworm/main amd64 cmake"
    echo "Unpacking cmake (3.25.1-1) ..."
    sleep "${STUB_APT_SECONDS:-0}"
    echo "Setting up cmake (3.25.1-1) ..."
    echo "E: stand-in failure" >&2
    exit "${STUB_APT_STATUS:-0}"
fi
STUB
chmod +x "$work/stubs"/*

# A copy of the script in a checkout of its own (its log goes to that checkout's build/).
mkdir -p "$work/checkout/scripts"
cp "$source_dir/scripts/install-deps" "$work/checkout/scripts/"
# package_list NAME: the packages of the array NAME=( ... ) in install-deps.
package_list() {
    sed -n "/^$1=(/,/^)/p" "$source_dir/scripts/install-deps" |
        sed -e '1d;$d' -e 's/#.*//' | tr -s ' ' '\n' | sed '/^$/d'
}
mapfile -t all_packages < <(package_list run_packages)
mapfile -t test_only < <(package_list test_packages)
[ ${#all_packages[@]} -gt 15 ] && [ ${#test_only[@]} -gt 15 ] || {
    echo "FAIL: read only ${#all_packages[@]} run and ${#test_only[@]} test packages" >&2
    exit 1
}
# What the window needs to build and start is in the run set; what only the tests use is not.
# in_list NAME WORD...: whether NAME is one of the words. (A pipe into grep -q would not do
# under pipefail: grep stops reading at the first match, and the writer's broken pipe then
# fails the whole test.)
in_list() {
    local name=$1 word
    shift
    for word in "$@"; do
        [ "$word" = "$name" ] && return 0
    done
    return 1
}
case_name="package sets"
for p in cmake g++ qt6-base-dev libqt6widgets6 fonts-liberation2; do
    in_list "$p" "${all_packages[@]}" || fail "$p not in the run set"
done
for p in clang valgrind orca weston lintian xvfb python3-pyte; do
    ! in_list "$p" "${all_packages[@]}" || fail "$p in the run set"
    in_list "$p" "${test_only[@]}" || fail "$p not in the test set"
done

# run_case NAME UID SUDO(ok|refuse|none) INSTALLED(all|none|some|run) APT_STATUS [ARG...]
# Runs the script (with ARGs) and leaves its status, output and calls in $status, $out,
# $err, $calls. INSTALLED run: every package of the run set, none of the test set.
run_case() {
    case_name=$1
    local bin="$work/bin-$1"
    mkdir -p "$bin"
    for tool in bash env dirname mkdir grep sed cat sleep; do
        ln -sf "$(command -v "$tool")" "$bin/$tool"
    done
    for stub in dpkg-query id apt-get; do ln -sf "$work/stubs/$stub" "$bin/$stub"; done
    [ "$3" = none ] || ln -sf "$work/stubs/sudo" "$bin/sudo"
    local installed=$4
    if [ "$installed" = some ]; then
        installed=$(printf '%s\n' "${all_packages[@]:2}")
    elif [ "$installed" = run ]; then
        installed=$(printf '%s\n' "${all_packages[@]}")
    fi
    : >"$work/calls"
    rm -rf "$work/checkout/build"
    status=0
    PATH="$bin" STUB_UID=$2 STUB_SUDO=$3 STUB_INSTALLED=$installed STUB_APT_STATUS=$5 \
        STUB_CALLS="$work/calls" "$bin/bash" "$work/checkout/scripts/install-deps" "${@:6}" \
        >"$work/out" 2>"$work/err" </dev/null || status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
    calls=$(cat "$work/calls")
}
expect_status() { [ "$status" -eq "$1" ] || fail "status $status, expected $1; stderr: $err"; }
expect_in() { [[ $2 == *"$1"* ]] || fail "'$1' not in: $2"; }
expect_no_apt() { [[ $calls != *apt-get* ]] || fail "apt-get was called: $calls"; }
missing_two="${all_packages[0]} ${all_packages[1]}"
setup_line='su -c "apt-get install -y git make sudo && /usr/sbin/adduser $USER sudo"'

# Everything installed: silent, status 0, apt never called, sudo never asked.
for uid in 0 1000; do
    run_case "all installed, uid $uid" "$uid" ok all 0
    expect_status 0
    [ -z "$out$err" ] || fail "said something: $out$err"
    [ -z "$calls" ] || fail "called: $calls"
done

# A user who cannot become root: one message with the missing packages and the set-up line.
for sudo in none refuse; do
    run_case "no root, sudo $sudo" 1000 "$sudo" some 0
    expect_status 1
    expect_no_apt
    expect_in "2 Debian packages of the run set are missing:" "$err"
    expect_in "  $missing_two" "$err"
    expect_in "$setup_line" "$err"
    expect_in "apt-get install -y --no-install-recommends $missing_two" "$err"
    [ -z "$out" ] || fail "standard output: $out"
done
run_case "no root, sudo none" 1000 none some 0
expect_in "and sudo is not installed" "$err"
run_case "no root, sudo refuse" 1000 refuse some 0
expect_in "and sudo refused (Sorry, user bob may not run sudo on vm.)" "$err"

# Root, or a user with sudo: update, then install exactly the missing packages,
# non-interactively.
for uid in 0 1000; do
    run_case "installs, uid $uid" "$uid" ok some 0
    expect_status 0
    expected="apt-get update -q (DEBIAN_FRONTEND=noninteractive)
apt-get install -y -q --no-install-recommends $missing_two (DEBIAN_FRONTEND=noninteractive)"
    if [ "$uid" -ne 0 ]; then
        expected="sudo -v
sudo DEBIAN_FRONTEND=noninteractive apt-get update -q
apt-get update -q (DEBIAN_FRONTEND=noninteractive)
sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing_two
apt-get install -y -q --no-install-recommends $missing_two (DEBIAN_FRONTEND=noninteractive)"
    fi
    [ "$calls" = "$expected" ] || fail "calls:
$calls
expected:
$expected"
    expect_in "install-deps: installing 2 packages of the run set... (log: build/install-deps.log)" "$out"
    expect_in "install-deps: done" "$out"
    grep -q '^Setting up cmake' "$work/checkout/build/install-deps.log" || fail "no log"
done

# A failing install: its status, and the package manager's words on standard error.
run_case "apt fails" 0 ok some 100
expect_status 100
expect_in "install-deps: failed (status 100); the package manager said:" "$err"
expect_in "E: stand-in failure" "$err"
[[ $out != *"install-deps: done"* ]] || fail "reported done"

# The two sets: the run set alone leaves the test packages out; the test set installs them,
# and only them when the run set is in place.
run_case "run set in place" 1000 ok run 0 run
expect_status 0
[ -z "$out$err$calls" ] || fail "the run set asked for more: $out$err$calls"
run_case "test set" 0 ok run 0 test
expect_status 0
expected="apt-get update -q (DEBIAN_FRONTEND=noninteractive)
apt-get install -y -q --no-install-recommends ${test_only[*]} (DEBIAN_FRONTEND=noninteractive)"
[ "$calls" = "$expected" ] || fail "calls:
$calls
expected:
$expected"
expect_in "install-deps: installing ${#test_only[@]} packages of the test set..." "$out"
# --tell (make deps) names the set even when nothing is missing.
run_case "tell, run set" 1000 ok all 0 run --tell
expect_status 0
expect_in "install-deps: the run set (what building and running Quorrin need): all ${#all_packages[@]} packages installed" "$out"
expect_in "make deps DEPS=test, adds the ${#test_only[@]} packages of the test set" "$out"
[ -z "$calls" ] || fail "called: $calls"
run_case "tell, test set" 1000 ok all 0 test --tell
expect_in "install-deps: the test set (the run set and what the tests need): all $((${#all_packages[@]} + ${#test_only[@]})) packages installed" "$out"
run_case "unknown set" 0 ok all 0 everything
expect_status 2
expect_in "usage: scripts/install-deps [run|test] [--tell]" "$err"

# On a terminal, what the terminal shows while the package manager works (3 s, a progress
# line a second): one line per update, each at the start of its own line, also while sudo
# holds the terminal in raw mode. The output goes through a terminal emulation.
bin="$work/bin-terminal"
mkdir -p "$bin"
cp -P "$work/bin-installs, uid 0"/* "$bin/"
ln -sf "$(command -v stty)" "$bin/stty"
ln -sf "$work/stubs/sudo" "$bin/sudo"
for uid in 0 1000; do
    case_name="progress on a terminal, uid $uid"
    : >"$work/calls"
    rm -rf "$work/checkout/build"
    status=0
    shown=$(PATH="$bin" STUB_UID=$uid STUB_SUDO=ok STUB_SUDO_PTY=raw STUB_INSTALLED=none \
        STUB_APT_STATUS=0 STUB_APT_SECONDS=3 QUORRIN_DEPS_PROGRESS_SECONDS=1 \
        STUB_CALLS="$work/calls" "$python" "$source_dir/tests/scripts/terminal_screen.py" 120 60 \
        "$bin/bash" "$work/checkout/scripts/install-deps" 2>"$work/err") || status=$?
    err=$(cat "$work/err")
    calls=$(cat "$work/calls")
    expect_status 0
    [[ $uid -eq 0 || $calls == *"sudo DEBIAN_FRONTEND=noninteractive apt-get install"* ]] ||
        fail "sudo not used: $calls"
    first=$(head -n 1 <<<"$shown")
    [[ $first == "install-deps: installing ${#all_packages[@]} packages of the run set... (log: build/install-deps.log)" ]] ||
        fail "first line on the terminal: $first"
    progress=$(sed '1d;$d' <<<"$shown")
    lines=$(grep -cx 'install-deps: [0-9]* s: 1 fetched, 1 unpacked, [01] set up' <<<"$progress" || true)
    [ "$lines" -ge 2 ] || fail "$lines progress lines on the terminal: $shown"
    [ "$lines" -eq "$(wc -l <<<"$progress")" ] || fail "other lines among the progress: $shown"
    [ "$(tail -n 1 <<<"$shown")" = "install-deps: done" ] || fail "last line: $shown"
done
# Off a terminal, none.
run_case "no progress off a terminal" 0 ok none 0
[[ $out != *" s: "* ]] || fail "progress off a terminal: $out"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) of install-deps failed" >&2
    exit 1
fi
echo "install-deps: every case passed"
