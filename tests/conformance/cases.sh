# The conformance cases' input, sourced by run.sh: case_NAME drives both
# programs of case NAME through the helpers of run.sh and waits for what
# each step must have delivered before the next one.

NOTICE_CAPTION=" Soft by Quellmar  "

# The notice is up, titled exactly, while its call has not returned and no
# other window of the program exists.
noticeUp() {
    findWindow "$NOTICE_CAPTION"
    [ "$(lastRow)" = "> MessageBoxA" ] || fail "$SIDE: MessageBoxA returned before the notice was dismissed"
    [ -z "$(windowsTitled "$TITLE")" ] || fail "$SIDE: a window exists under the notice"
    note "notice '$NOTICE_CAPTION' shown while MessageBoxA waits"
}

noticeGone() { ! windowShown "$NOTICE_CAPTION"; }

# pressReturn: the pointer over the notice, so it has the focus, then Return.
pressReturn() {
    local x y w h
    read -r x y w h <<<"$(geometry "${WINDOW_OF[$SIDE]}")"
    xdotool mousemove $((x + w / 2)) $((y + h / 2))
    keys Return
}

# clickOk: the box's one button sits centred at its bottom edge.
clickOk() {
    local x y w h
    read -r x y w h <<<"$(geometry "${WINDOW_OF[$SIDE]}")"
    xdotool mousemove $((x + w / 2)) $((y + h - 18)) click 1
}

case_startup() {
    both waitRow '^-- notice for Return'
    both noticeUp
    both pressReturn
    both waitRow '^-- notice for a click'
    both noticeUp
    both clickOk
}
