#!/usr/bin/env bash
# Runs a Windows program in the test prefix that wine_env.sh set up; the exit code is the
# program's.
# Usage: run_in_wine.sh STATE_DIR PROGRAM [ARGUMENT...]
set -euo pipefail
state=$1
shift
# shellcheck source=/dev/null
source "$state/env.sh"
exec wine "$@"
