#!/bin/bash
# 'F' and 'P', by Shift and by Caps Lock, are no commands: the program keeps
# running, and Escape still ends it with status 0.
. "$(dirname "$0")/lib.sh"

startXvfb 1024 768
openViewer

pressKey "$MAIN_WIN" shift+f shift+p
pressKey "$MAIN_WIN" Caps_Lock f p Caps_Lock
sleep 1
expectRunning
windowViewable "$MAIN_WIN" || fail "the window went away"

pressKey "$MAIN_WIN" Escape
expectExitStatus 0
pass "F and P change nothing"
