# The program's own window texts, exactly, blanks included: the scripts that
# drive the real program find its windows by them. Sourced by
# tests/e2e/lib.sh, bench/lib.sh and through them every script built on those.
# shellcheck disable=SC2034  # used by the sourcing scripts
MAIN_TITLE=" soft by Quellmar"
# shellcheck disable=SC2034
NOTICE_CAPTION=" Soft by Quellmar  "
# The caption of the box that reports a pixel format that cannot be set.
# shellcheck disable=SC2034
ERROR_CAPTION="Error"
