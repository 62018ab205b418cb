#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a save costs on the disk of the temporary folder and on tmpfs, where a flush costs nothing:
# kvn-bench-io's LoadAll+SaveAll (backup kept, record of the save, each file flushed) beside plain
# I/O without flushes, as the editor saved before its saves were flushed, plain I/O with each file
# flushed, and the editor's load and save without backups.
#
#   bash bench/save_cost.sh [BUILD_DIR] [RUNS] [ROUNDS]     (defaults: build, 5, 100)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/side_by_side.sh

bench_start "$@"
rounds=${3:-100}
cmake --build "$build" --target kvn-bench-io >/dev/null
shm=$(mktemp -d -p /dev/shm)
trap 'rm -rf "$work" "$shm"' EXIT

measure() {
  local label=$1 folder=$2
  "$build/bench/kvn-bench-io" "$folder" "$runs" "$rounds" | sort -g | awk -v label="$label" '
    { row[NR] = $0 }
    END {
      split(row[int((NR + 1) / 2)], v, " ")
      printf "%-12s editor %8.1f us  plain %6.1f us  plain, flushed %8.1f us  without backups %8.1f us\n", label, v[1], v[2], v[4], v[5]
    }'
}

echo "the run with the median editor time of $runs runs of $rounds rounds each"
measure "disk ($(df --output=fstype "$work" | tail -1))" "$work"
measure "tmpfs" "$shm"
