#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the releases in build-package/: a Release build and from it, with CPack, the Debian package
# of both programs, checked with lintian (an error or a warning fails it) and then unpacked into a
# scratch root and tried there (the CTest test "package"). The zip for Windows is made and tried by
# scripts/windows.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

bash scripts/deps.sh
dir=build-package

# Debian's own compiler and linker flags for packages, with every hardening option.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
export CXXFLAGS="$CPPFLAGS $CXXFLAGS"

configure "$dir" -DCMAKE_BUILD_TYPE=Release -DKVN_BUILD_GUI=ON -DKVN_SANITIZE=OFF -DKVN_PACKAGE=ON
# What the package holds, not the tests.
cmake --build "$dir" -j"$(nproc)" --target korvane-editor korvane-rules kvn-icons kvn-changelog \
  kvn-manpages
(cd "$dir" && cpack -G DEB)

version=$(project_version "$dir")
deb=$dir/korvane-editor_${version}_$(dpkg --print-architecture).deb
lintian --fail-on error,warning "$deb"
ctest --test-dir "$dir" -R '^package$' --output-on-failure

echo "Debian package: $deb"
