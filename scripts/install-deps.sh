#!/bin/sh
# Installs, with apt-get, exactly the Debian packages that are missing for
# building and testing Vidmora; with "run", also what the programs use on a
# desktop. Run as root (or through sudo).
#
#   scripts/install-deps.sh        build and test (what CI needs)
#   scripts/install-deps.sh run    and the desktop's part: xdg-open, through which
#                                  "Play" hands the file to the desktop's player
#                                  (file tells it the file's type), and fonts for
#                                  the titles a video site serves (Noto: most
#                                  scripts, Chinese, Japanese, Korean, emoji)
#                                  and the condensed DejaVu cut the window is
#                                  laid out in
set -eu

PACKAGES="g++ make cmake pkg-config qt6-base-dev qt6-webengine-dev libgl-dev libgtest-dev libbenchmark-dev \
ffmpeg xvfb xauth openbox xdotool fonts-dejavu-core python3 curl procps"
RUN_PACKAGES="xdg-utils file fonts-dejavu-extra fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji"

case "${1:-}" in
    "") ;;
    run) PACKAGES="$PACKAGES $RUN_PACKAGES" ;;
    *) echo "usage: $0 [run]" >&2; exit 2 ;;
esac

missing=""
for p in $PACKAGES; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    case "$status" in
        *"install ok installed"*) ;;
        *) missing="$missing $p" ;;
    esac
done

if [ -z "$missing" ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing:$missing"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
