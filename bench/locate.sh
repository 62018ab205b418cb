#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How much longer `korvane-rules locate` takes on a prefix whose system.reg has the size and shape
# that Wine writes (1.7 MB, about 42,800 lines) than on the demo prefix, whose system.reg is a few
# hundred bytes. Both prefixes hold the same record and rule files; bench/side_by_side.sh times
# them.
#
#   bash bench/locate.sh [BUILD_DIR] [RUNS]     (defaults: build, 5)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/side_by_side.sh

bench_start "$@"
"$build/kvn-make-demo" "$work/demo" --win64 >/dev/null
"$build/kvn-make-demo" "$work/wine-size" --win64 --wine-size-registry >/dev/null
echo "system.reg: demo $(wc -c <"$work/demo/system.reg") bytes;" \
  "Wine-size $(wc -c <"$work/wine-size/system.reg") bytes, $(wc -l <"$work/wine-size/system.reg") lines"

side_by_side "$runs" "$work" Wine-size "$rules --prefix $work/wine-size locate" \
  demo "$rules --prefix $work/demo locate" 1.25
