#!/usr/bin/env bash
# How much longer `korvane-rules locate` takes on a prefix whose system.reg has the size and shape
# that Wine writes (1.7 MB, about 42,800 lines) than on the demo prefix, whose system.reg is a few
# hundred bytes. Both prefixes hold the same record and rule files. Each hyperfine run measures
# both commands, so that both see the same load on the machine; the ratio of their medians is
# taken per run, and the runs are summed up by the median and the spread of the ratios.
#
#   bash bench/locate.sh [BUILD_DIR] [RUNS]     (defaults: build, 5)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
runs=${2:-5}
cmake --build "$build" --target korvane-rules kvn-make-demo >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/kvn-make-demo" "$work/demo" --win64 >/dev/null
"$build/kvn-make-demo" "$work/wine-size" --win64 --wine-size-registry >/dev/null
rules="$PWD/$build/korvane-rules"
echo "system.reg: demo $(wc -c <"$work/demo/system.reg") bytes;" \
  "Wine-size $(wc -c <"$work/wine-size/system.reg") bytes, $(wc -l <"$work/wine-size/system.reg") lines"

ratios=()
for run in $(seq "$runs"); do
  hyperfine -N --style none --warmup 50 --min-runs 300 --export-json "$work/run.json" \
    "$rules --prefix $work/demo locate" "$rules --prefix $work/wine-size locate" >/dev/null
  read -r demo_ms big_ms ratio cpu_ratio < <(jq -r '
    .results as [$d, $w]
    | [$d.median * 1000, $w.median * 1000, $w.median / $d.median,
       ($w.user + $w.system) / ($d.user + $d.system)]
    | map(. * 1000 | round / 1000) | @tsv' "$work/run.json")
  echo "run $run: demo ${demo_ms} ms, Wine-size ${big_ms} ms (medians), ratio ${ratio}" \
    "(processor time ${cpu_ratio})"
  ratios+=("$ratio")
done

printf '%s\n' "${ratios[@]}" | sort -g | awk '
  { r[NR] = $1 }
  END {
    median = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
    printf "Wine-size / demo over %d runs: median ratio %.2f, spread %.2f to %.2f (target: 1.25)\n", NR, median, r[1], r[NR]
  }'
echo "load average while measuring: $(cut -d' ' -f1-3 /proc/loadavg)"
