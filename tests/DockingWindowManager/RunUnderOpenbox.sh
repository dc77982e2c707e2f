#!/bin/sh
# Runs a test program on a fresh X server (xvfb-run) with openbox as its window manager:
#   RunUnderOpenbox.sh <program> [arguments...]
# Exits with 77 (the test is skipped) only when no X server could be started at all.
set -u

if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is not installed: no X server, test skipped"
    exit 77
fi
Started=$(mktemp)
trap 'rm -f "$Started"' EXIT
# The window manager starts inside the X session; the program waits until it runs.
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    sh -c 'echo started >"$0"; openbox --sm-disable >/dev/null 2>&1 & exec "$@"' "$Started" \
    env QT_QPA_PLATFORM=xcb "$@"
Code=$?
if [ ! -s "$Started" ]; then
    echo "the X server could not start: test skipped"
    exit 77
fi
exit $Code
