#!/usr/bin/env bash
# Sets up, and later takes down, what the Windows tests run in: an X server (Xvfb) on a free
# display, a fresh Wine prefix, and a persistent wineserver for it, so that each test's wine
# command starts quickly. Everything is started detached from this script's output, so that
# ctest does not wait for it.
#
# Usage: wine_env.sh setup STATE_DIR KEEPER_EXE   (writes STATE_DIR/env.sh for run_in_wine.sh;
#                                                  KEEPER_EXE is desktop_keeper.exe)
#        wine_env.sh teardown STATE_DIR
set -euo pipefail
action=$1
state=$2
keeper=${3:-}
here=$(cd "$(dirname "$0")" && pwd)

stop() {
    if [ -f "$state/env.sh" ]; then
        (
            # shellcheck source=/dev/null
            source "$state/env.sh"
            wineserver -k >/dev/null 2>&1 || true
        )
    fi
    if [ -f "$state/xvfb.pid" ]; then
        kill "$(cat "$state/xvfb.pid")" >/dev/null 2>&1 || true
        rm -f "$state/xvfb.pid"
    fi
}

case $action in
setup)
    stop
    rm -rf "$state"
    mkdir -p "$state/prefix"

    # Xvfb chooses a free display and writes its number to descriptor 3.
    setsid Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$state/display" \
        </dev/null >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/xvfb.pid"
    for _ in $(seq 100); do
        [ -s "$state/display" ] && break
        sleep 0.1
    done
    display=$(tr -d '[:space:]' <"$state/display")
    if [ -z "$display" ]; then
        echo "Xvfb did not start:" >&2
        cat "$state/xvfb.log" >&2
        exit 1
    fi

    cat >"$state/env.sh" <<ENV
export DISPLAY=:$display
export WINEPREFIX=$state/prefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="
ENV
    # shellcheck source=/dev/null
    source "$state/env.sh"

    setsid wineserver -p </dev/null >/dev/null 2>&1 &
    wineboot -i </dev/null >"$state/wineboot.log" 2>&1
    settings="$here/test_prefix.reg"
    wine reg import "Z:${settings//\//\\}" </dev/null >>"$state/wineboot.log" 2>&1
    # Wine's desktop ends soon after its last program; keep it up between the tests.
    if [ -n "$keeper" ]; then
        setsid wine "$keeper" </dev/null >/dev/null 2>&1 &
        wine "$keeper" --once </dev/null >>"$state/wineboot.log" 2>&1
    fi
    echo "Wine prefix ready on display :$display"
    ;;
teardown)
    stop
    ;;
*)
    echo "usage: $0 setup|teardown STATE_DIR" >&2
    exit 2
    ;;
esac
