#!/usr/bin/env bash
# Builds the production program and its Debian package into dist/ (on Windows see docs/windows.md).
# TALVO_PACKAGE_BUILD_DIR and TALVO_DIST_DIR move the build folder and the output folder.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
talvo_install_packages "${TALVO_PACKAGES[@]}" "${TALVO_PACKAGING_PACKAGES[@]}"

root=$PWD
build="${TALVO_PACKAGE_BUILD_DIR:-$root/build-package}"
dist="${TALVO_DIST_DIR:-$root/dist}"
# The same compiler settings as the tested build, so ccache reuses its objects; CPack strips the program.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_INSTALL_PREFIX=/usr \
    -UTALVO_ALLOWED_ORIGINS -DTALVO_PACKAGED=ON -DTALVO_SANITIZE=OFF -DTALVO_WERROR=ON \
    -DTALVO_BUILD_TESTS=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" --target talvo --parallel "$(nproc)"

mkdir -p "$dist"
(cd "$build" && cpack -G DEB -B "$dist" >/dev/null)
rm -rf "$dist/_CPack_Packages"
ls "$dist"/talvo_*.deb
