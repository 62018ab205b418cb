#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Qt 6 for 64-bit Windows (MinGW-w64) from Debian's own qt6-base source package, the same
# version as the host Qt, and installs it into a cache outside the repository, so that it is built
# once per machine. Prints the path of the installed Qt on its last line of standard output.
#
#   bash scripts/qt-mingw.sh            build if the cache has no complete copy, then print its path
#   bash scripts/qt-mingw.sh --path     print the path the cache entry would have, build nothing
#   bash scripts/qt-mingw.sh --archive DIR
#                                       pack the complete cache entry into DIR as an archive
#                                       that KVN_QT_ARCHIVES can name, with its checksum beside it
#
# Environment: KVN_QT_CACHE (default /var/cache/korvane), KVN_QT_JOBS (default: number of cores),
# KVN_QT_ARCHIVES (a folder of archives made by --archive: one of exactly this key whose checksum
# holds is unpacked instead of building).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/scripts/common.sh"
cache_root=${KVN_QT_CACHE:-/var/cache/korvane}
jobs=${KVN_QT_JOBS:-$(nproc)}
toolchain=$repo/cmake/mingw-w64-x86_64.cmake

# The host Qt provides moc, rcc, uic and the CMake helpers, so the Windows Qt must be its version.
host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
qt_version=${host_version%%+*}

# Only what the editor and its tests use: Core, Gui, Widgets (with Fusion), Test and the Windows
# platform plugin. Debian's source has no src/3rdparty/wintab, so tablet events must be off; the
# Windows platform plugin of 6.4 does not compile without OpenGL, so OpenGL stays on, loaded at
# run time. Fonts go through GDI: DirectWrite cannot draw bitmap fonts such as the windows' MS Sans
# Serif, and without Direct2D the plugin would not link with it.
qt_options=(
  -DBUILD_SHARED_LIBS=ON
  -DCMAKE_BUILD_TYPE=Release
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_BENCHMARKS=OFF
  -DINPUT_opengl=dynamic
  -DFEATURE_tabletevent=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_network=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_vulkan=OFF
  -DFEATURE_direct2d=OFF
  -DFEATURE_directwrite=OFF
  -DFEATURE_directwrite3=OFF
  -DFEATURE_icu=OFF
  -DFEATURE_jpeg=OFF
  -DFEATURE_gif=OFF
  -DFEATURE_ico=OFF
  -DFEATURE_zstd=OFF
  -DFEATURE_sql_sqlite=OFF
  -DFEATURE_style_windowsvista=OFF
  -DFEATURE_testlib=ON
)
# Our changes to Qt's source, applied in name order (see scripts/qt-patches/).
patches=("$repo"/scripts/qt-patches/*.patch)
patches_hash=$(cat "${patches[@]}" | sha256sum | cut -c1-12)
compiler_version=$(x86_64-w64-mingw32-g++-posix --version | head -n 1)
options_hash=$(printf '%s\n' "$host_version" "$compiler_version" "$patches_hash" \
  "${qt_options[@]}" | sha256sum | cut -c1-12)
prefix=$cache_root/qt-$qt_version-mingw-$options_hash

name=$(basename "$prefix")
archive=$name.tar.zst

if [ "${1:-}" = --path ]; then
  echo "$prefix"
  exit 0
fi
if [ "${1:-}" = --archive ]; then
  out=${2:?usage: qt-mingw.sh --archive DIR}
  if [ ! -f "$prefix/.complete" ]; then
    echo "No complete Qt at $prefix: run scripts/qt-mingw.sh first" >&2
    exit 1
  fi
  bash "$repo/scripts/deps.sh" zstd >&2
  mkdir -p "$out"
  stage=$(mktemp -d)
  trap 'rm -rf "$stage"' EXIT
  cp -a "$prefix" "$stage/"
  # The toolchain file names the one this machine configured with; a user of the archive gives
  # theirs as QT_CHAINLOAD_TOOLCHAIN_FILE (scripts/windows-editor.sh does).
  sed -i 's|^set(__qt_initially_configured_toolchain_file .*|set(__qt_initially_configured_toolchain_file "")|' \
    "$stage/$name/lib/cmake/Qt6/qt.toolchain.cmake"
  tar -C "$stage" --zstd -cf "$out/$archive" "$name"
  (cd "$out" && sha256sum "$archive" >"$archive.sha256")
  echo "$out/$archive"
  exit 0
fi
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache_root"
# A second build on the same machine (a CI run next to a developer's) waits for the first one and
# then finds its result.
exec 9>"$cache_root/qt-mingw.lock"
if ! flock -n 9; then
  echo "Waiting for the build of Qt that holds $cache_root/qt-mingw.lock ..." >&2
  flock 9
fi
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# A prepared archive of exactly this key, when its checksum holds, instead of the build.
if [ -n "${KVN_QT_ARCHIVES:-}" ] && [ -f "$KVN_QT_ARCHIVES/$archive" ]; then
  bash "$repo/scripts/deps.sh" zstd >&2
  expected=$(cut -d' ' -f1 "$KVN_QT_ARCHIVES/$archive.sha256" 2>/dev/null || true)
  actual=$(sha256sum "$KVN_QT_ARCHIVES/$archive" | cut -d' ' -f1)
  if [ "$expected" = "$actual" ]; then
    echo "Unpacking Qt for Windows from $KVN_QT_ARCHIVES/$archive" >&2
    unpack=$(mktemp -d "$cache_root/unpack.XXXXXX")
    tar -C "$unpack" --zstd -xf "$KVN_QT_ARCHIVES/$archive"
    if [ -f "$unpack/$name/.complete" ]; then
      rm -rf "$prefix"
      mv "$unpack/$name" "$prefix"
    fi
    rm -rf "$unpack"
    if [ -f "$prefix/.complete" ]; then
      echo "$prefix"
      exit 0
    fi
    echo "$archive holds no complete Qt; building it" >&2
  else
    echo "$archive does not match its checksum; building Qt instead" >&2
  fi
fi

kvn_deb_sources

src_parent=$cache_root/src
src=$src_parent/qt6-base-$host_version-$patches_hash
if [ ! -f "$src/.unpacked" ]; then
  rm -rf "$src"
  mkdir -p "$src"
  # apt-get source unpacks with dpkg-source, which applies Debian's patches as in the host build.
  (cd "$src" && apt-get source "qt6-base=$host_version" >&2)
  mv "$src"/qt6-base-*/ "$src/tree"
  for patch in "${patches[@]}"; do
    patch -d "$src/tree" -p1 --forward --quiet <"$patch" >&2
  done
  touch "$src/.unpacked"
fi

build=$cache_root/build-qt-$qt_version-mingw-$options_hash
log=$cache_root/qt-$qt_version-mingw-$options_hash.log
mkdir -p "$build"
echo "Building Qt $qt_version for Windows into $prefix (log: $log)" >&2
: >"$log"

if [ ! -f "$build/build.ninja" ]; then
  nice -n 19 cmake -S "$src/tree" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    "${qt_options[@]}" >>"$log" 2>&1 || {
    tail -n 40 "$log" >&2
    echo "Configuring Qt failed; see $log" >&2
    exit 1
  }
fi

# ninja's own progress line ([done/total elapsed]) goes to the log; a line on standard error every
# minute shows how far it is without flooding a CI log.
NINJA_STATUS='[%f/%t %es] ' nice -n 19 ninja -C "$build" -j "$jobs" >>"$log" 2>&1 &
ninja_pid=$!
seconds=0
while kill -0 "$ninja_pid" 2>/dev/null; do
  sleep 5
  seconds=$((seconds + 5))
  if [ $((seconds % 60)) -eq 0 ]; then
    status=$(grep -aoE '^\[[0-9]+/[0-9]+ [0-9.]+s\]' "$log" | tail -n 1 || true)
    echo "Qt for Windows: ${status:-starting} after $((seconds / 60)) min" >&2
  fi
done
if ! wait "$ninja_pid"; then
  grep -aE 'error|FAILED' "$log" | head -n 40 >&2 || true
  echo "Building Qt failed; see $log" >&2
  exit 1
fi

nice -n 19 cmake --install "$build" >>"$log" 2>&1
touch "$prefix/.complete"
rm -rf "$build"
echo "$prefix"
