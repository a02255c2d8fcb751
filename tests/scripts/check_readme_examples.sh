#!/usr/bin/env bash
# readme_examples.py on crafted READMEs: blocks run in order in a copy of the checkout with
# the built programs on PATH, the marked ones skipped, a failing one shown with its output,
# and markers it does not know, or sudo without the root marker, refused.
# Usage: check_readme_examples.sh PYTHON README_EXAMPLES_PY BUILD_DIR
set -euo pipefail

python=$1
runner=$2
build=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL [$case_name]: $*" >&2
    failures=$((failures + 1))
}

# run_case NAME: runs the runner on $work/NAME/README.md; leaves $status and $out.
run_case() {
    case_name=$1
    status=0
    out=$("$python" -B "$runner" "$work/$1" "$build" 2>&1) || status=$?
}
expect_in() { [[ $out == *"$1"* ]] || fail "'$1' not in: $out"; }

mkdir -p "$work/mixed"
cat >"$work/mixed/README.md" <<'EOF'
# A README

```sh
echo first >made.txt
```

<!-- needs: desktop -->
```sh
exit 3
```

```sh
test -f made.txt && echo "second saw the first's file"
quorrin-catalogue --help >/dev/null
```

```text
not a shell block: never run
```

    indented: never run

```sh
echo before the failure
false
echo never reached
```
EOF
run_case mixed
[ "$status" -eq 1 ] || fail "status $status, expected 1: $out"
expect_in "ok      README.md:3: echo first >made.txt"
expect_in "skipped README.md:8 (needs a desktop session): exit 3"
expect_in "ok      README.md:12: test -f made.txt"
expect_in "FAIL    README.md:23 (exit status 1). The block:
    | echo before the failure
    | false
    | echo never reached
  and what it wrote:
    > before the failure"
expect_in "3 of 4 README shell blocks ran, 1 skipped, 1 failed"
[[ $out != *"never reached"*"never reached"* ]] || fail "ran past the failing command: $out"
[ ! -e "$work/mixed/made.txt" ] || fail "a block wrote into the checkout itself"

mkdir -p "$work/passing"
printf '```sh\nquorrin-catalogue check >/dev/null\n```\n<!-- needs: root -->\n```sh\nsudo true\n```\n' \
    >"$work/passing/README.md"
run_case passing
[ "$status" -eq 0 ] || fail "status $status: $out"
expect_in "1 of 2 README shell blocks ran, 1 skipped, 0 failed"

mkdir -p "$work/unknown"
printf '<!-- needs: network -->\n```sh\ntrue\n```\n' >"$work/unknown/README.md"
run_case unknown
[ "$status" -eq 1 ] || fail "status $status: $out"
expect_in "README.md:1: unknown marker 'needs: network' (known: desktop, root)"

mkdir -p "$work/sudo"
printf '<!-- needs: desktop -->\n```sh\nmake run && sudo apt install x\n```\n' >"$work/sudo/README.md"
run_case sudo
[ "$status" -eq 1 ] || fail "status $status: $out"
expect_in "README.md:2: the block uses sudo but has no <!-- needs: root --> marker"

mkdir -p "$work/unclosed"
printf 'text\n```sh\ntrue\n' >"$work/unclosed/README.md"
run_case unclosed
[ "$status" -eq 1 ] || fail "status $status: $out"
expect_in "README.md:2: the block opened here is never closed"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) of readme_examples.py failed" >&2
    exit 1
fi
echo "readme_examples.py: every case passed"
