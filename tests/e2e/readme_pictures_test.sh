# The README's pictures of the two views are what the program shows: the
# capture script, run on this binary, finds no difference.
source "$(dirname "$0")/lib.sh"
[ -n "$src" ] || fail "the source directory is needed"
"$src/scripts/capture-views.sh" --check "$bin" >"$work/diff" 2>&1 || fail "$(cat "$work/diff")"
pass
