#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `korvane-rules locate` on a home with 300 Steam Proton prefixes whose system.reg has Wine's size
# (1.7 MB), the game's the one used longest ago, so that the search meets every other prefix
# before it:
#   - with the answers of an earlier search kept (the usual start), against a home with the
#     game's prefix alone (target: at most 1.3 times);
#   - without them (the first start, the cache emptied before each run), against `cat` of the 300
#     registries (target: at most 1.5 times).
# bench/side_by_side.sh times each pair.
#
#   bash bench/locate_prefixes.sh [BUILD_DIR] [RUNS]     (defaults: build, 5)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/side_by_side.sh

bench_start "$@"

game_homes alone many
# 299 more of the same size in the many-prefix home, each lacking the record, all used since.
many="$work/many/.local/share/Steam/steamapps/compatdata"
for id in $(seq 2 300); do
  mkdir -p "$many/$id/pfx"
  cp "$work/other.reg" "$many/$id/pfx/system.reg"
done
registries=("$many"/*/pfx/system.reg)
echo "${#registries[@]} prefixes, system.reg of $(wc -c <"$work/other.reg") bytes each"

warm alone many

echo "Answers kept from an earlier search:"
side_by_side "$runs" "$work" "300 prefixes" "$(locate many)" "1 prefix" "$(locate alone)" 1.3

echo "First search, nothing kept:"
SIDE_WARMUP=3 SIDE_MIN_RUNS=10 SIDE_PREPARE="rm -rf $work/many/.cache" \
  side_by_side "$runs" "$work" "300 prefixes" "$(locate many)" "cat" \
  "cat ${registries[*]}" 1.5
