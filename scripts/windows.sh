#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds the core, korvane-rules and their tests for 64-bit Windows with Debian's MinGW-w64
# into build-windows/, puts a runnable folder into build-windows/deploy/, and runs the tests under
# Wine in a prefix made afresh for the run. Then korvane-rules.exe reads and changes a generated
# installation in that prefix, found through the registry, and must print and write exactly what
# the Linux build does for the same files. Then scripts/windows-editor.sh builds and tests the
# editor for Windows. Last, the zip a player downloads is made from build-windows/deploy/ and tried
# as a player gets it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

phase "Windows CLI"
bash scripts/deps.sh "${windows_packages[@]}"

out=build-windows
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVN_BUILD_GUI=OFF)

# The Linux build that the Windows one is compared with, and the demo installation's writer.
configure "$out/host" "${options[@]}"
cmake --build "$out/host" -j"$(nproc)" --target korvane-rules kvn-make-demo

configure "$out" "${options[@]}" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_CROSSCOMPILING_EMULATOR=wine \
  -DKVN_LIBCSV_SOURCE="$(kvn_libcsv_source)"
cmake --build "$out" -j"$(nproc)"

# The program is linked statically: the folder needs nothing but the program itself.
rm -rf "$out/deploy"
mkdir -p "$out/deploy"
x86_64-w64-mingw32-strip -o "$out/deploy/korvane-rules.exe" "$out/korvane-rules.exe"

# Prefixes of the run's own. No display: the programs here are console programs. Wine would
# offer to install Mono and Gecko, which nothing here needs.
export WINEARCH=win64 WINEDEBUG=-all DISPLAY='' WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
unset WINEPREFIX
trap 'wineserver -k 2>/dev/null || true' EXIT
fresh_prefix "$out/wine-prefix"

ctest --test-dir "$out" --output-on-failure

# The installation as the game's 32-bit installer leaves it, with the rule files generated on
# Linux (upper-case names, as from a CD). One copy stays on the Linux side for comparison.
demo="$out/demo"
rm -rf "$demo"
"$out/host/kvn-make-demo" "$demo" --upper >/dev/null
linux_data="$demo/drive_c/Games/Korvane/GDATA"
# install_game: the game's files in the current prefix, and their record written as the game's
# installer does.
install_game() {
  install="$WINEPREFIX/drive_c/Games/Korvane"
  mkdir -p "$install"
  cp -r "$linux_data" "$install/GDATA"
  wine reg add 'HKLM\Software\Brelmont\Korvane' /v DataLocation /d 'C:\Games\Korvane' /reg:32 \
    /f >/dev/null
}
install_game

# What $rules prints for the arguments before "--" must be, byte for byte, what the Linux build
# prints for those after it. With --once first, for a command that writes, each side runs it once.
rules=$out/deploy/korvane-rules.exe
same_output() {
  local windows=() once=
  if [ "$1" = --once ]; then
    once=1
    shift
  fi
  while [ "$1" != -- ]; do
    windows+=("$1")
    shift
  done
  shift
  "$out/host/korvane-rules" "$@" >"$out/linux.out"
  # Into a file and through a pipe: neither is a console, so both take the bytes as they are.
  wine "$rules" "${windows[@]}" >"$out/windows.out"
  local outputs=("$out/windows.out") got
  if [ -z "$once" ]; then
    wine "$rules" "${windows[@]}" | cat >"$out/windows-pipe.out"
    outputs+=("$out/windows-pipe.out")
  fi
  for got in "${outputs[@]}"; do
    if ! cmp "$got" "$out/linux.out"; then
      echo "windows.sh: korvane-rules ${windows[*]} differs from the Linux build" >&2
      exit 1
    fi
  done
}
same_output export -- --data "$linux_data" export
same_output export --format csv fighters -- --data "$linux_data" export --format csv fighters

# A folder named beyond ASCII, given on the command line.
cp -r "$linux_data" "$WINEPREFIX/drive_c/Über Spiel"
same_output --data 'C:\Über Spiel' export -- --data "$linux_data" export

# The same change on both sides must leave the same bytes, and the word must hold the value.
wine "$rules" set capships 3 Cost=4321 >/dev/null
"$out/host/korvane-rules" --data "$linux_data" set capships 3 Cost=4321 >/dev/null
if ! diff -r "$install/GDATA" "$linux_data"; then
  echo "windows.sh: set wrote other bytes on Windows than on Linux" >&2
  exit 1
fi
# Entry 3 of 50 words starts at byte 16 + 2 * 200; Cost is its word 8.
cost=$(od -An -tu4 -j$((16 + 2 * 200 + 8 * 4)) -N4 "$install/GDATA/CAPSHPSD.DAT" | tr -d ' ')
if [ "$cost" != 4321 ]; then
  echo "windows.sh: set wrote $cost, not 4321" >&2
  exit 1
fi
# A mod and a sheet made on Linux, applied on both sides: the same bytes, the same mod made back
# from them, and the revert gives back the bytes from before. Wine takes Z: for the root.
host=$out/host/korvane-rules
same_files() {
  if ! diff -r "$install/GDATA" "$linux_data"; then
    echo "windows.sh: $1 wrote other bytes on Windows than on Linux" >&2
    exit 1
  fi
}
rm -rf "$out/before-mod" "$out/modded"
cp -r "$linux_data" "$out/before-mod"
cp -r "$linux_data" "$out/modded"
"$host" --data "$out/modded" set fighters 1 Blasters=77 Rebel=false >/dev/null
"$host" --data "$out/modded" set troops 2 Attack=55 >/dev/null
"$host" --data "$out/modded" mod make --since "$linux_data" >"$out/demo-mod.json"
same_output mod apply "Z:$PWD/$out/demo-mod.json" --dry-run -- --data "$linux_data" mod apply \
  "$out/demo-mod.json" --dry-run
same_files "mod apply --dry-run"
same_output --once mod apply "Z:$PWD/$out/demo-mod.json" -- --data "$linux_data" mod apply \
  "$out/demo-mod.json"
same_files "mod apply"
# No difference once applied: a mod is compared only where it names.
same_output diff "Z:$PWD/$out/demo-mod.json" 'C:\Games\Korvane\GDATA' -- \
  diff "$out/demo-mod.json" "$linux_data"
same_output mod make --since "Z:$PWD/$out/before-mod" -- --data "$linux_data" mod make \
  --since "$out/before-mod"
same_output --once mod revert "Z:$PWD/$out/demo-mod.json" -- --data "$linux_data" mod revert \
  "$out/demo-mod.json"
same_files "mod revert"
if ! diff -r "$install/GDATA" "$out/before-mod"; then
  echo "windows.sh: mod revert did not give back the bytes from before the mod" >&2
  exit 1
fi
"$host" --data "$out/modded" export fighters --format csv >"$out/fighters.csv"
same_output --once import "Z:$PWD/$out/fighters.csv" -- --data "$linux_data" import \
  "$out/fighters.csv"
same_files "import of a CSV sheet"
# In a console, here a pseudo-terminal that Wine's console writes to, a folder named beyond ASCII
# reads as its name.
console_folder='C:\Spiele\Über Korvane'
mkdir -p "$WINEPREFIX/drive_c/Spiele/Über Korvane"
cp -r "$linux_data" "$WINEPREFIX/drive_c/Spiele/Über Korvane/GDATA"
wine reg add 'HKLM\Software\Brelmont\Korvane' /v DataLocation /d "$console_folder" /reg:32 \
  /f >/dev/null
python3 tests/cli/windows_console.py "$rules" "$console_folder"
echo "windows.sh: Windows build tested; korvane-rules.exe agrees with the Linux build"

phase_end

# The editor needs Qt for Windows, which the first run on a machine builds (scripts/qt-mingw.sh).
bash scripts/windows-editor.sh

# The zip a player downloads: the runnable folder with a README.txt and the licence, both with
# Windows line ends, which Notepad shows everywhere.
phase "Windows zip"
version=$(project_version "$out")
name=korvane-editor-$version-windows-x86_64
rm -rf "$out/zip" "$out/$name.zip"
mkdir -p "$out/zip"
cp -r "$out/deploy" "$out/zip/$name"
sed 's/$/\r/' packaging/windows-readme.txt >"$out/zip/$name/README.txt"
sed 's/$/\r/' LICENSE >"$out/zip/$name/LICENSE.txt"
(cd "$out/zip" && zip -qr -X "../$name.zip" "$name")

# Tried as a player gets it: unzipped into a fresh folder and started from there in a fresh prefix
# where the game is installed with its record. korvane-rules.exe must print what the Linux build
# does, and the editor's main window must come up with no box beside it; a library missing from
# the zip fails either.
unzipped=$out/unzipped
rm -rf "$unzipped"
unzip -q "$out/$name.zip" -d "$unzipped"
fresh_prefix "$out/wine-zip"
install_game
rules=$unzipped/$name/korvane-rules.exe
same_output export -- --data "$linux_data" export
# Wine shows windows on the display of the program that started its server: a fresh server.
wineserver -k || true
python3 tests/e2e/first_window.py --wine "$WINEPREFIX" "$unzipped/$name/korvane-editor.exe"
phase_end
echo "Windows release: $out/$name.zip"
