#!/bin/sh
# Installs what is missing, builds, and starts the main program.
set -eu
cd "$(dirname "$0")/.."

# The window needs an X display (unless the caller picked another Qt platform):
# say what is missing now rather than after the build.
check_display=""
if [ -z "${QT_QPA_PLATFORM:-}" ]; then check_display=yes; fi
if [ -n "$check_display" ] && [ -z "${DISPLAY:-}" ]; then
    echo "run: no display: DISPLAY is not set. Start it from a terminal in a desktop session" \
         "(on a machine without one: xvfb-run scripts/run.sh, with nothing to see)" >&2
    exit 1
fi

scripts/install-deps.sh run

if [ -n "$check_display" ] && ! xdotool getdisplaygeometry >/dev/null 2>&1; then
    echo "run: cannot open the display $DISPLAY: no X server answers there, or it does not let" \
         "$(id -un) in (as root in a desktop session, let root in first: xhost +si:localuser:root)" >&2
    exit 1
fi

scripts/build.sh
exec build/bin/vidmora
