#!/usr/bin/env bash
# Builds the editor and starts it on a generated demo installation. Where there is no display, it
# runs the editor under Xvfb instead, saves a screenshot of the screen and ends.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

generator=()
[ -f build/CMakeCache.txt ] || generator=(-G Ninja)
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVN_BUILD_GUI=ON
cmake --build build -j"$(nproc)" --target korvane-editor kvn-make-demo

build/kvn-make-demo build/demo-prefix
export WINEPREFIX="$PWD/build/demo-prefix"

if [ -n "${DISPLAY:-}" ]; then
  exec build/korvane-editor
fi

title="Korvane: Editor"
screenshot="$PWD/build/demo-screenshot.png"
work=$(mktemp -d)
xvfb_pid=""
editor_pid=""
cleanup() {
  [ -z "$editor_pid" ] || kill "$editor_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display number itself and writes it to the given descriptor once it is ready.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY
echo "Xvfb runs on display $DISPLAY"

build/korvane-editor &
editor_pid=$!
shown=""
for _ in $(seq 150); do
  if xwininfo -name "$title" >/dev/null 2>&1; then
    shown=yes
    break
  fi
  kill -0 "$editor_pid" 2>/dev/null || break
  sleep 0.2
done
if [ -z "$shown" ]; then
  echo "The window \"$title\" did not appear." >&2
  exit 1
fi
# Mapped is not yet painted.
sleep 1

xwd -root -silent | convert xwd:- "$screenshot"
echo "Screenshot of the editor: $screenshot"
