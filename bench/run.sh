#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The benchmarks in one command: builds the editor and its yardsticks as a Release build in
# build-bench (or the folder given as KVN_BENCH_BUILD) and prints the figures side by side.
# Arguments go to compare.py (--runs N, --io-rounds N, --system-reg FILE, --windows DIR). With
# --windows build-windows/bench, where scripts/windows.sh puts the Windows builds of the editor and
# the menu-bar yardstick, those two are measured under Wine; only the probe and the demo's writer
# are built here then.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

bash scripts/deps.sh

dir=${KVN_BENCH_BUILD:-build-bench}
configure "$dir" -DCMAKE_BUILD_TYPE=Release -DKVN_BUILD_GUI=ON >/dev/null
targets=(korvane-editor kvn-make-demo kvn-bench-menubar kvn-bench-start kvn-bench-io)
[[ " $* " != *" --windows "* ]] || targets=(kvn-make-demo kvn-bench-start)
cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}" >/dev/null
exec python3 bench/compare.py --build "$dir" "$@"
