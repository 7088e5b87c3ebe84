#!/bin/sh
# Installs the Debian packages quorvel needs to build, test and run, but only
# those that are missing: a machine that has them all is left alone.
set -eu

packages="cmake ninja-build g++ clang libclang-rt-14-dev make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
libsdl2-dev libx11-dev ffmpeg binutils-m68k-linux-gnu binutils-z80 xvfb xauth openbox x11-utils xdotool python3"

missing=""
for package in $packages; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done

[ -z "$missing" ] && exit 0

echo "installing:$missing"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
