# The program's own window texts, exactly, blanks included, read from
# res/resources.h, where the program takes them from: the scripts that drive
# the real program find its windows by them. Sourced by tests/e2e/lib.sh,
# bench/lib.sh, tests/conformance/cases.sh and through them every script
# built on those.
VIEWER_RESOURCES_HEADER="$(dirname "${BASH_SOURCE[0]}")/../res/resources.h"

# viewerText NAME: the text res/resources.h defines as NAME.
viewerText() {
    local text
    text=$(sed -n "s/^inline constexpr char $1\[\] = \"\([^\"\\\\]*\)\";\$/\1/p" "$VIEWER_RESOURCES_HEADER")
    if [ -z "$text" ]; then
        echo "tools/viewer_texts.sh: no text $1 in $VIEWER_RESOURCES_HEADER" >&2
        exit 1
    fi
    printf '%s' "$text"
}

# shellcheck disable=SC2034  # used by the sourcing scripts
MAIN_TITLE=$(viewerText windowTitle) || exit 1
# shellcheck disable=SC2034
NOTICE_CAPTION=$(viewerText noticeCaption) || exit 1
# The caption of the box that reports a pixel format that cannot be set.
# shellcheck disable=SC2034
ERROR_CAPTION="Error"
