#!/bin/bash
# installed_program.sh PROGRAM: the program as a package installs it, with
# its desktop entry in ../share/applications: the notice comes, then the
# window, which carries the window class the desktop entry names (so a
# launcher or dock pairs the two), and Escape ends the program with status 0.
. "$(dirname "$0")/../e2e/lib.sh"

root=$(dirname "$(dirname "$VIEWER")")
desktop_entry=$root/share/applications/io.github.quellmar.viewer.desktop
[ -x "$VIEWER" ] || fail "no program $VIEWER"
[ -f "$desktop_entry" ] || fail "no desktop entry $desktop_entry"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop_entry")
[ -n "$wm_class" ] || fail "the desktop entry names no StartupWMClass"

startXvfb 1024 768
startViewer
waitForNotice
pressKey "$NOTICE_WIN" Return
waitForMainWindow

classes=$(xprop -id "$MAIN_WIN" -notype WM_CLASS 2>/dev/null)
case $classes in
    *"\"$wm_class\""*) ;;
    *) fail "the window's $classes, the desktop entry's StartupWMClass is $wm_class" ;;
esac

pressKey "$MAIN_WIN" Escape
expectExitStatus 0
pass "the installed program: notice, window of class $wm_class, Escape with status 0"
