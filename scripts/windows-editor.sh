#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The editor for Windows, run by scripts/windows.sh after the core and korvane-rules: builds
# korvane-editor.exe and the GUI tests against Qt for Windows (scripts/qt-mingw.sh builds that once
# per machine), puts the editor with the Qt and MinGW DLLs it loads into build-windows/deploy/,
# runs the GUI tests under Wine, and then the end-to-end scenarios with the Windows editor under
# Wine on Xvfb and JWM, the game found through a registry record as the game's installer
# leaves it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

bash scripts/deps.sh "${windows_packages[@]}"

out=build-windows
dir=$out/editor
deploy=$out/deploy
tests=$dir/run-tests
phase Qt
qt=$(bash scripts/qt-mingw.sh | tail -n 1)
phase "Windows editor"

# Qt's toolchain file finds that Qt and the host's moc, rcc and uic, and then loads ours for the
# compilers. A folder configured earlier keeps both, so one made with another Qt is made afresh.
if [ -f "$dir/CMakeCache.txt" ] &&
  ! grep -qF "$qt/lib/cmake/Qt6/qt.toolchain.cmake" "$dir/CMakeCache.txt"; then
  rm -rf "$dir"
fi
configure "$dir" -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVN_BUILD_GUI=ON \
  -DKVN_LIBCSV_SOURCE="$(kvn_libcsv_source)"
cmake --build "$dir" -j"$(nproc)" --target korvane-editor korvane_gui_tests kvn-bench-menubar

# copy_with_dlls FOLDER FILE...: puts the files into FOLDER (plugins with their folder, as
# "platforms/qwindows.dll") with every DLL that they load, and those that these load in turn, from
# Qt or from MinGW. What neither has is part of Windows.
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
copy_with_dlls() {
  local folder=$1
  shift
  local queue=() file target name found
  for file in "$@"; do
    case $file in
      "$qt/plugins/"*) target=$folder/${file#"$qt/plugins/"} ;;
      *) target=$folder/$(basename "$file") ;;
    esac
    mkdir -p "$(dirname "$target")"
    x86_64-w64-mingw32-strip -o "$target" "$file"
    queue+=("$target")
  done
  while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    for name in $(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
      [ -e "$folder/$name" ] && continue
      found=
      for candidate in "$qt/bin/$name" "$runtime/$name" "/usr/x86_64-w64-mingw32/lib/$name"; do
        [ -f "$candidate" ] && found=$candidate && break
      done
      [ -n "$found" ] || continue
      cp "$found" "$folder/$name"
      queue+=("$folder/$name")
    done
  done
}

# scripts/windows.sh has put korvane-rules.exe there already.
mkdir -p "$deploy"
rm -rf "$deploy"/*.dll "$deploy/platforms"
copy_with_dlls "$deploy" "$dir/korvane-editor.exe" "$qt/plugins/platforms/qwindows.dll"
# scripts/windows.sh zips the folder for a release.
echo "Windows editor: $deploy"
# The start-up benchmark under Wine (bench/run.sh --windows build-windows/bench) starts the editor
# and its yardstick from here.
rm -rf "$out/bench"
copy_with_dlls "$out/bench" "$dir/korvane-editor.exe" "$dir/bench/kvn-bench-menubar.exe" \
  "$qt/plugins/platforms/qwindows.dll"

rm -rf "$tests"
copy_with_dlls "$tests" "$dir/korvane_gui_tests.exe" "$qt/plugins/platforms/qoffscreen.dll" \
  "$qt/plugins/platforms/qwindows.dll"

# Prefixes of the run's own, without the Mono and Gecko that Wine would offer to install.
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
trap 'wineserver -k 2>/dev/null || true' EXIT
fresh_prefix "$out/wine-editor"
# Windows keeps its fonts, MS Sans Serif among them, in its Fonts folder. Debian's Wine does not
# load its own copies (package fonts-wine) from elsewhere, so they go where Windows has them.
cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"

# Wine keeps the host's QT_* variables from Windows programs, so the platform is an argument. The
# offscreen platform of Qt for Windows has no fonts of its own, so the layout test, which measures
# captions, runs on the Windows platform only. There every test runs, on a display of its own with
# real windows, activation and modal boxes as a player's Windows has them.
DISPLAY= wine "$tests/korvane_gui_tests.exe" -platform offscreen --gtest_filter=-LayoutTest.*
# windows_gui_tests [GTEST_ARGUMENT...]: the GUI tests on the Windows platform in the current
# prefix. Wine's desktop keeps the display of the program that started its server, and activates no
# window on another one: a fresh server for each display. That display has no window manager, for
# which Wine would wait two seconds at every window hidden (six minutes over the tests); windows
# that Wine places itself wait for none, and nothing else would place them there. The end-to-end
# scenarios run with a window manager, which places the windows: the prefix is left managed.
windows_gui_tests() {
  wineserver -k || true
  DISPLAY= wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
  wineserver -w
  xvfb-run -a -s "-screen 0 1024x768x24" wine "$tests/korvane_gui_tests.exe" "$@"
  wineserver -k || true
  DISPLAY= wine reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f >/dev/null
  wineserver -w
}
windows_gui_tests
cmake --build "$out/host" --target kvn-make-demo
python3 tests/e2e/run_e2e.py --wine "$WINEPREFIX" --editor "$deploy/korvane-editor.exe" \
  --make-demo "$out/host/kvn-make-demo" --artifacts "$out/e2e-artifacts"

# A prefix made by wineboot alone, as the game's own prefix often is on Linux: without Wine's fonts
# it has no MS Sans Serif, and the windows take the faces that stand in for it. Their captions must
# still fit, and the editor run in the game's prefix must work as a player works it.
fresh_prefix "$out/wine-bare"
windows_gui_tests --gtest_filter='LayoutTest.*'
python3 tests/e2e/run_e2e.py --wine "$WINEPREFIX" --editor "$deploy/korvane-editor.exe" \
  --make-demo "$out/host/kvn-make-demo" --artifacts "$out/e2e-artifacts-bare" \
  --only "win64 prefix with upper-case GDATA"
phase_end
echo "windows-editor.sh: korvane-editor.exe built, deployed and tested under Wine"
