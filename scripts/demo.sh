#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the editor and korvane-rules and starts the editor on a generated demo installation.
# Where there is no display, it runs the editor under Xvfb with a window manager instead, opens
# the capital ship window, saves a screenshot of the screen and ends. Either way it ends by
# printing commands that try korvane-rules on the same installation.
#
# KVN_DEMO_TIMEOUT: seconds each step of the screenshot may take (default 120; a busy machine may
# need more).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

bash scripts/deps.sh

configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVN_BUILD_GUI=ON
cmake --build build -j"$(nproc)" --target korvane-editor korvane-rules kvn-make-demo

prefix=$PWD/build/demo-prefix
build/kvn-make-demo "$prefix"
export WINEPREFIX=$prefix

if [ -n "${DISPLAY:-}" ]; then
  build/korvane-editor
else
  # A private X server with a window manager; the editor with its capital ship window opened
  # from the menu, as a user opens it; then a picture of the whole screen.
  screenshot=$PWD/build/demo-screenshot.png
  rm -f "$screenshot"
  python3 tools/demo_screenshot.py --editor build/korvane-editor --prefix "$WINEPREFIX" \
    --out "$screenshot" --logs build/demo-logs --timeout "${KVN_DEMO_TIMEOUT:-120}"
  echo "Screenshot of the editor: $screenshot"
fi

cat <<EOF

Try korvane-rules on the demo installation:
  build/korvane-rules --prefix build/demo-prefix check
  build/korvane-rules --prefix build/demo-prefix export capships --format csv
  build/korvane-rules --prefix build/demo-prefix set fighters 1 Cost=120
EOF
