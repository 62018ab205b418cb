#!/usr/bin/env bash
# How much longer `korvane-rules export` (all nine rule files to JSON, found through the prefix's
# installation record) takes than `cat` of the same nine files. Each hyperfine run measures both
# commands, so that both see the same load on the machine; the ratio of their medians is taken per
# run, and the runs are summed up by the median and the spread (lowest to highest) of the ratios.
#
#   bash bench/export_vs_cat.sh [BUILD_DIR] [RUNS]     (defaults: build, 5)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
runs=${2:-5}
cmake --build "$build" --target korvane-rules kvn-make-demo >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/kvn-make-demo" "$work/prefix" >/dev/null
rules="$PWD/$build/korvane-rules"
data=$("$rules" --prefix "$work/prefix" locate | sed -n 's/^host folder: *//p')
files=("$data"/*.dat)
[ ${#files[@]} -eq 9 ] || { echo "expected nine rule files in $data" >&2; exit 1; }

# Wall-clock medians decide; the processor time (user and system) is shown beside them because on
# a busy machine waiting for a processor weighs on both commands alike and flattens the ratio.
ratios=()
for run in $(seq "$runs"); do
  # No shell in between (-N): the figures are the two programs' own.
  hyperfine -N --style none --warmup 50 --min-runs 300 --export-json "$work/run.json" \
    "$rules --prefix $work/prefix export" "cat ${files[*]}" >/dev/null
  read -r export_ms cat_ms ratio cpu_ratio < <(jq -r '
    .results as [$e, $c]
    | [$e.median * 1000, $c.median * 1000, $e.median / $c.median,
       ($e.user + $e.system) / ($c.user + $c.system)]
    | map(. * 1000 | round / 1000) | @tsv' "$work/run.json")
  echo "run $run: export ${export_ms} ms, cat ${cat_ms} ms (medians), ratio ${ratio}" \
    "(processor time ${cpu_ratio})"
  ratios+=("$ratio")
done

printf '%s\n' "${ratios[@]}" | sort -g | awk '
  { r[NR] = $1 }
  END {
    median = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
    printf "export / cat over %d runs: median ratio %.2f, spread %.2f to %.2f\n", NR, median, r[1], r[NR]
  }'
echo "load average while measuring: $(cut -d' ' -f1-3 /proc/loadavg)"
