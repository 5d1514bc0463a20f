#!/bin/sh
# Installs the Debian packages the viewer, its tests and its benchmarks need,
# only those that are missing, through sudo when not run as root.
set -eu

packages="cmake make g++ pkg-config
  libsdl2-dev libsdl2-image-dev libx11-dev libxdamage-dev
  libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  googletest libgtest-dev libbenchmark-dev
  xvfb xfonts-base xdotool x11-utils openbox imagemagick mesa-utils"

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

echo "installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
  as_root=""
else
  as_root="sudo"
fi
$as_root apt-get update -q
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
