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
# Keys from the compiler's own dependency list: a miss costs no extra preprocessor run.
export CCACHE_DEPEND=${CCACHE_DEPEND:-true}
# Configure once: afterwards the build itself re-runs CMake when a CMake file changes.
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# Only the program (the app library pulls in the runner and the engine), not the tests.
cmake --build build -j "$(pm_jobs)" --target app
exec build/bundle/wendmark "$@"
