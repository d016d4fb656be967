#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
pm_install_packages "${PM_BUILD_PACKAGES[@]}" "${PM_TEST_PACKAGES[@]}"
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/pelmora-ccache}
# Paths relative to the checkout, so that clones in other folders share the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)}
export CCACHE_NOHASHDIR=true
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(pm_jobs)"
exec build/bundle/wendmark "$@"
