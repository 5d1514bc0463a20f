#!/bin/bash
# man_page.sh lint|names PAGE [VERSION]: the manual page as built.
#   lint   mandoc finds nothing to say, but for its hint that NetBSD's own
#          pages leave .Os empty: a program of its own names itself there
#   names  as man shows it (groff) and as mandoc does: the header names the
#          program, not BSD, and the footer names it with VERSION; the text
#          tells every key that dismisses the notice
. "$(dirname "$0")/lib.sh"
how=$1 page=$2 version=${3:-}
[ -f "$page" ] || fail "no manual page $page"

case $how in
    lint)
        findings=$(mandoc -Tlint "$page" 2>&1 | grep -v 'STYLE: operating system explicitly specified: Os ')
        [ -z "$findings" ] || fail "mandoc -Tlint reports:
$findings"
        pass "mandoc -Tlint: no findings"
        ;;
    names)
        for formatter in man mandoc; do
            case $formatter in
                man) text=$(MANWIDTH=80 man -l "$page" 2>&1) ;;
                mandoc) text=$(mandoc -Tascii "$page" | col -bx) ;;
            esac
            header=$(head -n 1 <<<"$text")
            footer=$(grep . <<<"$text" | tail -n 1)
            [[ $header == "QUELLMAR-VIEWER(1)"*"QUELLMAR-VIEWER(1)" ]] || fail "$formatter: header '$header'"
            [[ $header != *BSD* ]] || fail "$formatter: the header names BSD: '$header'"
            [[ $footer == "quellmar-viewer $version "*" quellmar-viewer $version" ]] ||
                fail "$formatter: footer '$footer', expected the name and version $version on both sides"
            [ "$formatter" = mandoc ] || [[ $header == *" quellmar-viewer "* ]] ||
                fail "$formatter: the header's middle does not name the program: '$header'"
        done
        words=$(tr -s ' \n' ' ' <<<"$text")
        [[ $words == *"dismissed with its OK button, Return, Escape or Space"* ]] ||
            fail "the page does not tell every key that dismisses the notice"
        pass "the manual page names quellmar-viewer $version in its header and footer"
        ;;
    *) fail "unknown check: $how" ;;
esac
