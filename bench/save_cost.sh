#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a save costs on the disk that holds the build folder and on tmpfs, where a flush costs
# nothing: kvn-bench-io's LoadAll+SaveAll (backup kept, record of the save, each file flushed)
# beside plain I/O without flushes, as the editor saved before its saves were flushed, plain I/O
# with each file flushed, and the editor's load and save without backups.
#
#   bash bench/save_cost.sh [BUILD_DIR] [RUNS] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
rounds=${3:-100}
cmake --build "$build" --target kvn-bench-io >/dev/null

measure() {
  local label=$1 work=$2
  rm -rf "$work"
  mkdir -p "$work"
  "$build/bench/kvn-bench-io" "$work" "$runs" "$rounds" | sort -g | awk -v label="$label" '
    { row[NR] = $0 }
    END {
      split(row[int((NR + 1) / 2)], v, " ")
      printf "%-12s editor %8.1f us  plain %6.1f us  plain, flushed %8.1f us  without backups %8.1f us\n", label, v[1], v[2], v[4], v[5]
    }'
  rm -rf "$work"
}

echo "the run with the median editor time of $runs runs of $rounds rounds each"
measure "disk ($(df --output=fstype "$build" | tail -1))" "$build/bench-save-cost"
measure "tmpfs" "/dev/shm/kvn-bench-save-cost-$$"
