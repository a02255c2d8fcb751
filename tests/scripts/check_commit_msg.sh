#!/usr/bin/env bash
# The repository's commit-msg hook (.githooks/commit-msg) on its own and in a real commit of
# a scratch repository: a subject of 72 characters passes, 73 is refused, comment and blank
# lines before it do not count, and characters are counted, not bytes. Then the Makefile's
# hooks target: it points core.hooksPath of a checkout at .githooks.
# Usage: check_commit_msg.sh SOURCE_DIR
set -euo pipefail

source_dir=$1
hook="$source_dir/.githooks/commit-msg"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
repeat() { printf "%${2}s" '' | tr ' ' "$1"; }

# hook_says MESSAGE_TEXT EXPECTED_STATUS NAME
hook_says() {
    printf '%s' "$1" >"$work/message"
    local status=0
    "$hook" "$work/message" 2>"$work/err" || status=$?
    if [ "$status" -ne "$2" ]; then
        fail "$3: status $status, expected $2 ($(cat "$work/err"))"
    fi
}

hook_says "$(repeat a 72)"$'\n' 0 "72 characters"
hook_says "$(repeat a 73)"$'\n' 1 "73 characters"
hook_says "$(repeat a 73)" 1 "73 characters without a line feed"
hook_says "Short subject"$'\n\n'"$(repeat b 200)"$'\n' 0 "a long body"
hook_says "# $(repeat c 100)"$'\n\n'"Short subject"$'\n' 0 "a long comment first"
hook_says $'\n\n'"$(repeat d 73)"$'\n' 1 "blank lines first"
# "é" is two bytes: 72 characters, 144 bytes.
hook_says "$(repeat x 36)$(printf 'é%.0s' $(seq 36))"$'\n' 0 "72 characters of 144 bytes"
hook_says "$(repeat a 80)"$'\n' 1 "80 characters"
grep -q "80 characters, more than 72" "$work/err" || fail "the refusal does not say the length"

if ! command -v git >/dev/null; then
    echo "git is not installed: the commits and the hooks target are not tried"
    exit "$((failures > 0))"
fi

# Real commits in a scratch repository whose hooks are this checkout's.
repo="$work/repo"
git init -q "$repo"
git -C "$repo" config user.name "Hook Test"
git -C "$repo" config user.email "hook@test.invalid"
git -C "$repo" config core.hooksPath "$source_dir/.githooks"
commit() {
    echo "$1" >>"$repo/file"
    git -C "$repo" add file
    git -C "$repo" commit -q -m "$1" 2>"$work/err"
}
commit "$(repeat e 72)" || fail "a commit with a subject of 72 characters was refused"
if commit "$(repeat f 73)"; then
    fail "a commit with a subject of 73 characters was made"
fi
[ "$(git -C "$repo" rev-list --count HEAD)" = 1 ] || fail "the commit count is not 1"

# The Makefile's hooks target sets core.hooksPath of a checkout that has none.
clone="$work/clone"
git init -q "$clone"
cp "$source_dir/Makefile" "$clone/"
make -s -C "$clone" hooks
[ "$(git -C "$clone" config --get core.hooksPath)" = .githooks ] ||
    fail "make hooks did not set core.hooksPath to .githooks"
# Outside a checkout it does nothing and succeeds.
mkdir "$work/plain"
cp "$source_dir/Makefile" "$work/plain/"
GIT_CEILING_DIRECTORIES="$work" make -s -C "$work/plain" hooks || fail "make hooks failed outside a checkout"

exit "$((failures > 0))"
