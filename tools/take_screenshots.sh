#!/usr/bin/env bash
# Screenshots of the real window for the README, in dark and in light appearance, taken
# on a private X server. Usage: tools/take_screenshots.sh [build dir] [output dir]
set -euo pipefail
build=${1:-build}
out=${2:-docs}
program="$build/bin/quorrin"
[ -x "$program" ] || { echo "build first: $program is missing" >&2; exit 1; }
mkdir -p "$out"

display=""
for n in $(seq 140 200); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }

Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
runtime=$(mktemp -d)
cleanup() { kill "${app:-}" "$xvfb" 2>/dev/null || true; rm -rf "$runtime"; }
trap cleanup EXIT
export DISPLAY="$display" XDG_RUNTIME_DIR="$runtime"
sleep 0.5

"$program" >/dev/null &
app=$!
window=$(timeout 20 xdotool search --sync --name '^Quorrin$' | head -n 1)
xdotool windowmove --sync "$window" 0 0
sleep 1
import -window "$window" "$out/screenshot-dark.png"

# The appearance switch sits at the window's top-right corner.
xdotool mousemove --window "$window" 1530 18 click 1
sleep 0.5
import -window "$window" "$out/screenshot-light.png"
echo "wrote $out/screenshot-dark.png and $out/screenshot-light.png"
