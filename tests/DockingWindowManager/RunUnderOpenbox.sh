#!/bin/sh
# Runs a test program on a fresh X server (xvfb-run) with openbox as its window manager:
#   RunUnderOpenbox.sh <program> [arguments...]
# Exits with 77 (the test is skipped) only when no X server could be started at all:
# xvfb-run is missing or fails before it runs the program, or the program (which
# answers 77 itself) reaches no X server. KEST_XVFB_SCREEN sets the screen (default
# 1280x1024x24).
set -u

if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is not installed: no X server, test skipped"
    exit 77
fi
# The program's exit code goes through a file: xvfb-run may answer its own.
Result=$(mktemp)
trap 'rm -f "$Result"' EXIT
# The window manager starts inside the X session; the program waits until it runs.
xvfb-run -a -s "-screen 0 ${KEST_XVFB_SCREEN:-1280x1024x24} -nolisten tcp" \
    sh -c 'openbox --sm-disable >/dev/null 2>&1 & "$@"; echo $? >"$0"' "$Result" "$@"
if [ ! -s "$Result" ]; then
    echo "the X server could not start: test skipped"
    exit 77
fi
exit "$(cat "$Result")"
