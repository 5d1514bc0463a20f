#!/bin/sh
# Installs the Debian packages that one use of the tree needs, only those that
# are missing, through sudo when not run as root.
#
#   tools/setup.sh run        build and start the viewer
#   tools/setup.sh windows    cross-build viewer.exe
#   tools/setup.sh install    build and install the program with its icons
#   tools/setup.sh package    build the .deb and the Windows zip
#   tools/setup.sh test       everything: the viewer, its tests and benchmarks,
#                             the Windows build and Wine to run it, and the
#                             packaging checkers
set -eu

# The layer is built on Xlib (with Xcursor and RandR) and GLX, its message
# box's text on Xft (whose fontconfig brings a sans face, DejaVu); ImageMagick
# decodes the window's icon at build time. The Wayland backend beside it is
# built on libwayland (its protocol code made by wayland-scanner from
# wayland-protocols' XML, and plasma-wayland-protocols' for KWin's primary
# output), xkbcommon, EGL and, for the message box's text,
# FreeType and fontconfig; libdecor draws the frame where a compositor draws
# none, through its cairo plugin.
run_packages="cmake make g++ pkg-config
  libx11-dev libxcursor-dev libxrandr-dev libxft-dev imagemagick
  libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  libwayland-dev wayland-protocols libxkbcommon-dev libfreetype-dev libfontconfig-dev
  libdecor-0-dev libdecor-0-plugin-1-cairo plasma-wayland-protocols"

windows_packages="cmake make g++ g++-mingw-w64-i686"

# Python draws the installed icons at each of their sizes. CPack takes the
# .deb's dependencies from dpkg-shlibdeps, and finds the programs to ask it
# about with file.
install_packages="$run_packages python3"
package_packages="$install_packages $windows_packages dpkg-dev file"

# Wine runs the 32-bit program; its OpenGL needs the 32-bit GL stack. Without
# the 32-bit RandR and Xinerama libraries Wine sees no monitors and takes the
# whole X screen for the primary one; without Xcursor it draws X's own
# cursor in place of the standard arrow.
#
# The Wayland tests run the program under sway (headless, input through
# wtype and a virtual pointer of our own, pictures through grim) and weston,
# and read sway's window tree with jq.
wine_packages="wine wine64 wine32:i386 libgl1:i386 libglx-mesa0:i386 libgl1-mesa-dri:i386
  libxrandr2:i386 libxinerama1:i386 libxcursor1:i386"

# The benchmarks measure the start-up under sway's XWayland too. GLib's gio
# launches the installed desktop entry as a desktop does.
test_packages="$install_packages $windows_packages
  googletest libgtest-dev libbenchmark-dev libxdamage-dev libxtst-dev
  xvfb xfonts-base xdotool x11-utils openbox imagemagick mesa-utils sway xwayland
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  x11-xkb-utils wmctrl fluxbox awesome
  desktop-file-utils libglib2.0-bin appstream lintian mandoc man-db dpkg-dev file zip
  weston wtype grim jq"

group=${1:-run}
case "$group" in
run) packages=$run_packages ;;
windows) packages=$windows_packages ;;
install) packages=$install_packages ;;
package) packages=$package_packages ;;
test) packages="$test_packages $wine_packages" ;;
*)
  echo "usage: $0 run|windows|install|package|test" >&2
  exit 2
  ;;
esac

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=""
for p in $packages; do
  installed "$p" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
  as_root=""
else
  as_root="sudo"
fi
case "$missing" in
*:i386*)
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $as_root dpkg --add-architecture i386
  fi
  ;;
esac
$as_root apt-get update -q
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
