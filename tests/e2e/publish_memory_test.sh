# publish on a history of a million different entries, with less memory than
# its pages take: it either publishes the whole site or refuses with status 2
# and one line naming the history, having made nothing; it never aborts.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/history_lib.sh"

# A sanitizer's build takes terabytes of address space at start, and cannot
# run under the cap at all.
(ulimit -v 200000 && exec "$bin" --version) >/dev/null 2>&1 ||
  skip "this build cannot start with its address space capped"

# Sixty megabytes of entries, each a time of one of the sample's players that
# rises or falls, so that every one is a step the site's pages show.
new_game
awk 'BEGIN {
  split("Ayla Borek Cosmin Dagny Eero", names, " ")
  for (i = 0; i < 1000000; i++)
    printf "2026-12-%02dT10:00:00+00:00\t%d INT\t%s\t1:%02d.00\t1:%02d.00\timport\n",
      1 + i % 28, 1 + i % 54, names[1 + i % 5], 30 + i % 20, 10 + i % 20
}' >>"$book/varnatek.log"

status=0
(ulimit -v 200000 && exec "$bin" publish "$work/site" "$book") >"$work/out" 2>"$work/err" || status=$?
case $status in
  0)
    [ -f "$work/site/index.html" ] || fail "publish returned 0 and made no site"
    ;;
  2)
    [ "$(wc -l <"$work/err")" = 1 ] || fail "publish refused in more than one line: $(cat "$work/err")"
    grep -F "varnatek: cannot read $book/varnatek.log: " "$work/err" >/dev/null ||
      fail "the refusal does not name the history: $(cat "$work/err")"
    [ ! -e "$work/site" ] || fail "publish made a site it then refused"
    ;;
  *) fail "publish ended with status $status: $(cat "$work/err")" ;;
esac

pass
