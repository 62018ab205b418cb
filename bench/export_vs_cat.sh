#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How much longer `korvane-rules export` (all nine rule files to JSON, found through the prefix's
# installation record) takes than `cat` of the same nine files; bench/side_by_side.sh times them.
#
#   bash bench/export_vs_cat.sh [BUILD_DIR] [RUNS]     (defaults: build, 5)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/side_by_side.sh

bench_start "$@"
"$build/kvn-make-demo" "$work/prefix" >/dev/null
data=$("$rules" --prefix "$work/prefix" locate | sed -n 's/^host folder: *//p')
files=("$data"/*.dat)
[ ${#files[@]} -eq 9 ] || { echo "expected nine rule files in $data" >&2; exit 1; }

side_by_side "$runs" "$work" export "$rules --prefix $work/prefix export" cat "cat ${files[*]}"
