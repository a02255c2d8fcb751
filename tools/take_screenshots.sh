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
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true

# The Finder, as its menu entry starts it, at 2 N and 15 m/s.
"$program" --finder >/dev/null &
app=$!
finder=$(timeout 20 xdotool search --sync --name '^Quorrin Finder$' | head -n 1)
xdotool windowmove --sync "$finder" 0 0
xdotool windowsize --sync "$finder" 1500 1000
sleep 1
xdotool windowactivate --sync "$finder" 2>/dev/null || true
# The thrust field holds the keyboard focus first: select its text and type 2.
xdotool key --window "$finder" ctrl+a 2
sleep 1
import -window "$finder" "$out/finder.png"
echo "wrote $out/screenshot-dark.png, $out/screenshot-light.png and $out/finder.png"
