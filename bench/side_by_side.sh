# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the benchmark scripts: how each begins (bench_start), the homes of the prefix search's
# benchmarks (game_homes, locate, warm), and side_by_side, which times two commands side by side
# with hyperfine, so that both see the same load on the machine, and sums the runs up by the
# median and the spread (lowest to highest) of the per-run ratios of their medians, the first
# command's over the second's.
# The processor time (user and system) is shown beside each ratio: on a busy machine waiting for a
# processor weighs on both commands alike and flattens the wall-clock ratio.
#
#   side_by_side RUNS WORK_DIR NAME_A COMMAND_A NAME_B COMMAND_B [TARGET]
#
# SIDE_WARMUP and SIDE_MIN_RUNS (default 50 and 300) set hyperfine's rounds for commands too slow
# for that many; SIDE_PREPARE is a command run before each timed run of both, such as emptying a
# cache.

# bench_start [BUILD_DIR] [RUNS]: how a benchmark script begins, given its own arguments. Sets
# `build` (default build) and `runs` (default 5), brings korvane-rules and kvn-make-demo up to date
# in the build folder, sets `rules` to that korvane-rules, and `work` to a scratch folder that is
# removed when the script ends.
bench_start() {
  build=${1:-build}
  runs=${2:-5}
  cmake --build "$build" --target korvane-rules kvn-make-demo >/dev/null
  # shellcheck disable=SC2034  # read by the script that called this
  rules="$PWD/$build/korvane-rules"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

# game_homes HOME...: in each home below $work the same game's prefix, a Steam Proton prefix with
# a system.reg of Wine's size used two days ago; and $work/other.reg, that registry without the
# record (its key renamed, as other games' prefixes have no such key).
game_homes() {
  local home game
  for home in "$@"; do
    game="$work/$home/.local/share/Steam/steamapps/compatdata/1/pfx"
    "$build/kvn-make-demo" "$game" --win64 --wine-size-registry >/dev/null
    touch -d '2 days ago' "$game/system.reg"
  done
  sed 's/Korvane\]/Korvanx]/' "$game/system.reg" >"$work/other.reg"
}

# locate HOME: `korvane-rules locate` in that home below $work, with its own cache there.
locate() { echo "env HOME=$work/$1 XDG_CACHE_HOME=$work/$1/.cache $rules locate"; }

# warm HOME...: a search in each, whose answers the timed ones then find kept.
warm() {
  local home
  "$rules" --version >/dev/null
  for home in "$@"; do
    HOME="$work/$home" XDG_CACHE_HOME="$work/$home/.cache" "$rules" locate >/dev/null
  done
}

side_by_side() {
  local runs=$1 work=$2 name_a=$3 command_a=$4 name_b=$5 command_b=$6 target=${7:-}
  local ratios=() run a_ms b_ms ratio cpu_ratio
  for run in $(seq "$runs"); do
    # No shell in between (-N): the figures are the two programs' own.
    local prepare=()
    [ -z "${SIDE_PREPARE:-}" ] || prepare=(--prepare "$SIDE_PREPARE")
    hyperfine -N --style none --warmup "${SIDE_WARMUP:-50}" --min-runs "${SIDE_MIN_RUNS:-300}" \
      "${prepare[@]}" --export-json "$work/run.json" "$command_a" "$command_b" >/dev/null
    read -r a_ms b_ms ratio cpu_ratio < <(jq -r '
      .results as [$a, $b]
      | [$a.median * 1000, $b.median * 1000, $a.median / $b.median,
         ($a.user + $a.system) / ($b.user + $b.system)]
      | map(. * 1000 | round / 1000) | @tsv' "$work/run.json")
    echo "run $run: $name_a ${a_ms} ms, $name_b ${b_ms} ms (medians), ratio ${ratio}" \
      "(processor time ${cpu_ratio})"
    ratios+=("$ratio")
  done

  printf '%s\n' "${ratios[@]}" | sort -g | awk -v label="$name_a / $name_b" -v target="$target" '
    { r[NR] = $1 }
    END {
      median = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
      printf "%s over %d runs: median ratio %.2f, spread %.2f to %.2f%s\n", label, NR, median,
        r[1], r[NR], target == "" ? "" : " (target: " target ")"
    }'
  echo "load average while measuring: $(cut -d' ' -f1-3 /proc/loadavg)"
}
