#!/bin/sh
# Runs a test program on a fresh X server (Xvfb) with openbox as its window manager:
#   RunUnderOpenbox.sh <WaitForWindowManager program> <program> [arguments...]
# The program starts once the server takes connections and openbox manages its screen.
# A server or window manager that does not come up within KEST_X_START_LIMIT seconds
# (default 30) fails the test, with the reason and what the server and openbox said.
# KEST_XVFB_SCREEN sets the screen (default 1280x1024x24).
set -u
Waiter=$1
shift
Limit=${KEST_X_START_LIMIT:-30}

Logs=$(mktemp -d)
XvfbPid=
OpenboxPid=
cleanup() {
    [ -n "$OpenboxPid" ] && kill "$OpenboxPid" 2>/dev/null
    [ -n "$XvfbPid" ] && kill "$XvfbPid" 2>/dev/null
    [ -n "$XvfbPid" ] && wait "$XvfbPid" 2>/dev/null
    rm -rf "$Logs"
}
trap cleanup EXIT

fail() {
    echo "RunUnderOpenbox: $*" >&2
    for Log in "$Logs"/*.log; do
        if [ -s "$Log" ]; then
            echo "--- $(basename "$Log"):" >&2
            cat "$Log" >&2
        fi
    done
    exit 1
}

for Tool in Xvfb openbox; do
    command -v "$Tool" >/dev/null 2>&1 || fail "$Tool is not installed (./dev test installs it)"
done

# Xvfb takes a free display number itself and writes it, once it takes connections, to
# descriptor 3: two servers started at once never share a display.
Xvfb -displayfd 3 -screen 0 "${KEST_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp \
    3>"$Logs/display" >"$Logs/xvfb.log" 2>&1 &
XvfbPid=$!
Start=$(date +%s)
until grep -q '^[0-9][0-9]*$' "$Logs/display" 2>/dev/null; do
    kill -0 "$XvfbPid" 2>/dev/null || { XvfbPid=; fail "Xvfb ended before it took connections"; }
    [ $(($(date +%s) - Start)) -le "$Limit" ] || fail "Xvfb took no connections within $Limit s"
    sleep 0.1
done
export DISPLAY=":$(cat "$Logs/display")"

openbox --sm-disable >"$Logs/openbox.log" 2>&1 &
OpenboxPid=$!
if ! "$Waiter" "$Limit" 2>"$Logs/wait.log"; then
    kill -0 "$OpenboxPid" 2>/dev/null || OpenboxPid=
    fail "openbox did not start on $DISPLAY$([ -z "$OpenboxPid" ] && echo ' (it ended)')"
fi

"$@"
