#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything twice, plainly in build/ and with AddressSanitizer and UBSan in build-asan/,
# and runs every test in both; then the fuzz harnesses with libFuzzer in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

phase "Linux deps"
bash scripts/deps.sh

build_and_test() {
  local dir=$1
  shift
  configure "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVN_BUILD_GUI=ON "$@"
  cmake --build "$dir" -j"$(nproc)"
  ctest --test-dir "$dir" --output-on-failure
}

phase Linux
build_and_test build -DKVN_SANITIZE=OFF
# Leak detection stays on: the GUI tests on the offscreen platform got no leak reports from Qt or
# fontconfig here. Should system libraries ever fail this build with leak reports,
# ASAN_OPTIONS=detect_leaks=0 for this build alone is the remedy.
# Unoptimised: it compiles faster, and the tests there need no speed.
phase sanitizers
build_and_test build-asan -DKVN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
# The fuzz harnesses under libFuzzer, built with clang (the builds above replay their corpora
# without it): each replays its corpus here, so that every input found so far stays a test.
if command -v clang++ >/dev/null; then
  phase fuzz
  CC=clang CXX=clang++ configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVN_BUILD_GUI=OFF \
    -DKVN_FUZZ=ON
  cmake --build build-fuzz -j"$(nproc)" --target kvn-fuzzers
  ctest --test-dir build-fuzz -L fuzz --output-on-failure
else
  echo "clang++ not found: the fuzz harnesses are only replayed by the gcc builds" >&2
fi
# The Debian package, from a Release build of its own: lintian, then installed into a scratch root
# and tried there.
phase package
bash scripts/package.sh
phase_end
