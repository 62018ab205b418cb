#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that the build, the tests and the demo need, and only those that
# are missing, so that a machine that has them all is left alone. Packages named as arguments are
# installed instead of that list (scripts/windows.sh names its own).
set -euo pipefail

packages=(
  cmake ninja-build ccache g++ qt6-base-dev libgl-dev libgtest-dev libgmock-dev libcli11-dev
  nlohmann-json3-dev libyaml-cpp-dev libicu-dev libcsv-dev
  xvfb xauth x11-apps x11-utils imagemagick fonts-liberation2 fonts-dejavu-core
  jwm xdotool python3 libxcb1-dev desktop-file-utils appstream hyperfine jq
  dpkg-dev file lintian python3-vdf clang libclang-rt-14-dev strace
  at-spi2-core python3-pyatspi dbus-x11 qt6-gtk-platformtheme
)
[ $# -eq 0 ] || packages=("$@")

missing=()
for package in "${packages[@]}"; do
  # A removed package whose configuration files remain is known to dpkg but not installed.
  if ! dpkg -s "$package" 2>/dev/null | grep -q '^Status: install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
