# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the build scripts.
#
# Every compile goes through ccache, with its cache outside the repository beside Qt for Windows,
# so that a fresh clone on a machine that built before recompiles only what changed. The paths
# inside the clone are hashed relative to it, so clones in other folders share the cache.
# CMake takes the launcher from these variables when it configures a build folder.
kvn_cache_root=${KVN_QT_CACHE:-/var/cache/korvane}
# Each script that sources this installs ccache (scripts/deps.sh) before it configures.
if [ -z "${CCACHE_DIR:-}" ] && mkdir -p "$kvn_cache_root/ccache" 2>/dev/null &&
  [ -w "$kvn_cache_root/ccache" ]; then
  export CCACHE_DIR=$kvn_cache_root/ccache
fi
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
# The folder a compile ran in only reaches the debug information; a hit from another clone names
# that clone's folder there, which nothing reads.
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache

# The Debian packages that the Windows builds and their tests under Wine need (scripts/windows.sh,
# scripts/windows-editor.sh), for scripts/deps.sh.
# shellcheck disable=SC2034  # used by the scripts that source this
windows_packages=(
  cmake ninja-build ccache g++ g++-mingw-w64-x86-64-posix googletest libgtest-dev libgmock-dev
  libcli11-dev nlohmann-json3-dev libyaml-cpp-dev libicu-dev libcsv-dev dpkg-dev wine wine64
  fonts-wine fonts-liberation2 zip unzip python3 xvfb xauth x11-utils x11-apps jwm xdotool
  imagemagick
)

# fresh_prefix FOLDER: makes FOLDER a new Wine prefix, the one that the commands after it use, and
# ends the server of the one before. No display: wineboot needs none.
fresh_prefix() {
  [ -z "${WINEPREFIX:-}" ] || wineserver -k 2>/dev/null || true
  export WINEPREFIX=$PWD/$1
  rm -rf "$WINEPREFIX"
  DISPLAY='' wineboot -i >/dev/null 2>&1
  wineserver -w
}

# `phase NAME` ends the phase that runs (printing its time) and starts NAME; `phase_end` ends the
# last one. Under .ci/run the times also go to the file $KVN_PHASES for its summary.
phase_end() {
  [ -n "${kvn_phase:-}" ] || return 0
  local line
  line=$(printf '%-16s %5d s' "$kvn_phase" $((SECONDS - kvn_phase_start)))
  echo "phase: $line" >&2
  [ -z "${KVN_PHASES:-}" ] || echo "$line" >>"$KVN_PHASES"
  kvn_phase=
}
phase() {
  phase_end
  kvn_phase=$1
  kvn_phase_start=$SECONDS
}

# configure DIR [OPTION...]: `cmake -S . -B DIR` with the options, from the repository's top. A
# folder configured earlier keeps its generator and toolchain: naming another generator would make
# cmake fail, naming the toolchain again only makes it warn. So only a new folder is given Ninja
# and the toolchain options (CMAKE_TOOLCHAIN_FILE, QT_CHAINLOAD_TOOLCHAIN_FILE).
configure() {
  local dir=$1
  shift
  local options=() option
  if [ -f "$dir/CMakeCache.txt" ]; then
    for option in "$@"; do
      case $option in
        -DCMAKE_TOOLCHAIN_FILE=* | -DQT_CHAINLOAD_TOOLCHAIN_FILE=*) ;;
        *) options+=("$option") ;;
      esac
    done
  else
    options=(-G Ninja "$@")
  fi
  cmake -S . -B "$dir" "${options[@]}"
}

# project_version DIR: the program's version, as the build folder DIR was configured with it.
project_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}

# `apt-get source`, which builds of Debian's libraries for Windows use, needs a deb-src entry for
# the suites the binary packages come from; adds them where none are there.
kvn_deb_sources() {
  if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  local as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  echo "Adding deb-src entries for the Debian suites in use" >&2
  sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
    "${as_root[@]}" tee /etc/apt/sources.list.d/korvane-deb-src.sources >/dev/null
  "${as_root[@]}" apt-get update -o DPkg::Lock::Timeout=900 >&2
}

# Prints the folder of libcsv's source for the Windows builds: the source of the very libcsv-dev
# the Linux build uses, with Debian's patches, unpacked once per version.
kvn_libcsv_source() {
  local version src
  version=$(dpkg-query -W -f '${source:Version}' libcsv-dev)
  src=$kvn_cache_root/src/libcsv-$version
  if [ ! -f "$src/.unpacked" ]; then
    kvn_deb_sources
    rm -rf "$src"
    mkdir -p "$src"
    (cd "$src" && apt-get source "libcsv=$version" >&2)
    mv "$src"/libcsv-*/ "$src/tree"
    touch "$src/.unpacked"
  fi
  echo "$src/tree"
}
