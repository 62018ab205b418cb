#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `korvane-rules locate` on a home where every launcher and Wine tool that the search knows keeps
# a prefix (each without the record, with a system.reg of Wine's size) and the files that name
# them, against a home with the game's prefix alone; the game's prefix, the same in both, is the
# one used longest ago, so that the search meets every other first. With the answers of an
# earlier search kept (every start but the first). Target: at most 1.15 times.
# bench/side_by_side.sh times the pair.
#
#   bash bench/locate_layouts.sh [BUILD_DIR] [RUNS]     (defaults: build, 5)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/side_by_side.sh

bench_start "$@"

game_homes alone all
all="$work/all"

# One prefix in each place, below the home.
prefixes=(
  ".local/share/Steam/steamapps/compatdata/2/pfx"
  "library/steamapps/compatdata/3/pfx"
  "Steam Library/steamapps/compatdata/4/pfx"
  ".var/app/com.valvesoftware.Steam/data/Steam/steamapps/compatdata/5/pfx"
  "snap/steam/common/.local/share/Steam/steamapps/compatdata/6/pfx"
  ".snap/data/steam/common/.local/share/Steam/steamapps/compatdata/7/pfx"
  "Games/lutris-game"
  "elsewhere/lutris-named"
  "Spiele/lutris-beside/pfx"
  "Games/umu/umu-game"
  ".local/share/bottles/bottles/Bottle"
  ".var/app/com.usebottles.bottles/data/bottles/bottles/Bottle"
  "Games/Heroic/Prefixes/default/Heroic Game"
  "Spiele/heroic-default"
  ".PlayOnLinux/wineprefix/Program"
  "Spiele/pol-shortcut"
  ".local/share/wineprefixes/named"
  ".cxoffice/Some Bottle"
  "Faugus/faugus-game"
  "Spiele/faugus-listed"
  "PortProton/data/prefixes/DEFAULT"
  "Port Proton/data/prefixes/DEFAULT"
  ".local/share/PortWINE/PortProton/data/prefixes/DEFAULT"
  ".var/app/ru.linux_gaming.PortProton/data/prefixes/DEFAULT"
  "GOG Games/Game/prefix"
  "Spiele/GOG/Other Game/prefix"
)
for prefix in "${prefixes[@]}"; do
  mkdir -p "$all/$prefix/drive_c"
  cp "$work/other.reg" "$all/$prefix/system.reg"
done
# The launchers' files that name the prefixes above.
write() { mkdir -p "$(dirname "$all/$1")" && printf '%s\n' "$2" >"$all/$1"; }
write .local/share/Steam/steamapps/libraryfolders.vdf \
  "\"libraryfolders\" { \"0\" { \"path\" \"$all/library\" }
\"1\" $all/Steam Library
}"
write .config/lutris/games/named.yml "game:
  prefix: $all/elsewhere/lutris-named"
write .config/lutris/games/beside.yml "game:
  exe: $all/Spiele/lutris-beside/game.exe"
write .config/heroic/GamesConfig/game.json '{"game": {"wineVersion": {"type": "wine"}}}'
write .config/heroic/config.json '{"defaultSettings": {"winePrefix": "~/Spiele/heroic-default"}}'
write .PlayOnLinux/shortcuts/Program "export WINEPREFIX=\"$all/Spiele/pol-shortcut\""
write .local/share/faugus-launcher/games.json '[{"prefix": "~/Spiele/faugus-listed"}]'
write .config/PortProton.conf "$all/Port Proton"
write .config/minigalaxy/config.json "{\"install_dir\": \"$all/Spiele/GOG\"}"

# Without the game's record the search says where it looked: every prefix above, each once.
game="$all/.local/share/Steam/steamapps/compatdata/1/pfx"
mv "$game/system.reg" "$work/game.reg"
looked=$(HOME=$all XDG_CACHE_HOME=$all/.cache "$rules" locate 2>&1 |
  awk '/: found, [0-9]+ prefix/ { sum += $(NF - 1) } END { print sum + 0 }' || true)
mv "$work/game.reg" "$game/system.reg"
echo "${#prefixes[@]} prefixes besides the game's, $looked of them found;" \
  "system.reg of $(wc -c <"$work/other.reg") bytes each"
[ "$looked" -eq "${#prefixes[@]}" ] || { echo "the search missed a layout" >&2; exit 1; }

warm alone all

side_by_side "$runs" "$work" "every layout" "$(locate all)" "the game's alone" "$(locate alone)" \
  1.15
