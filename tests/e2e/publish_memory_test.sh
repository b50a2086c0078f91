# publish on a history of a million different entries, with its address
# space capped from well below what its pages take to well above: at every
# cap it either publishes the whole site (status 0) or refuses with status 2
# and one line naming the history; it never aborts, whichever of its threads
# runs out. A refused publish into a new folder leaves no folder, and one
# over a site there already leaves no page linking to one that is not there.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/history_lib.sh"
python=/usr/bin/python3
[ -x "$python" ] || python=python3

# A sanitizer's build takes terabytes of address space at start, and cannot
# run under the cap at all.
(ulimit -v 150000 && exec "$bin" --version) >/dev/null 2>&1 ||
  skip "this build cannot start with its address space capped"

# Sixty megabytes of entries, each a time of one of the sample's players that
# rises or falls, so that every one is a step the site's pages show.
new_game
"$bin" publish "$work/sample-site" "$book" </dev/null 2>"$work/err" || fail "the sample's publish: $(cat "$work/err")"
awk 'BEGIN {
  split("Ayla Borek Cosmin Dagny Eero", names, " ")
  for (i = 0; i < 1000000; i++)
    printf "2026-12-%02dT10:00:00+00:00\t%d INT\t%s\t1:%02d.00\t1:%02d.00\timport\n",
      1 + i % 28, 1 + i % 54, names[1 + i % 5], 30 + i % 20, 10 + i % 20
}' >>"$book/varnatek.log"

# capped_publish CAP_MB OUT: the publish under the cap, its status kept in
# $status and what it said in $work/err.
capped_publish() {
  status=0
  (ulimit -v $(($1 * 1000)) && exec "$bin" publish "$2" "$book") </dev/null >"$work/out" 2>"$work/err" || status=$?
}
seen=" "
for cap in 50 100 150 300; do
  for over in new sample; do
    rm -rf "$work/site"
    [ "$over" = new ] || cp -a "$work/sample-site" "$work/site"
    capped_publish "$cap" "$work/site"
    seen="$seen$status "
    case $status in
      0)
        # Every link of a whole site is checked once: the pages are the same
        # at every cap.
        if [ -z "${links_checked:-}" ]; then
          "$python" "$src/tests/e2e/site_links.py" "$work/site" >"$work/faults" ||
            fail "under $cap MB over $over, the site published: $(head -n 3 "$work/faults")"
          links_checked=yes
        fi
        [ "$(find "$work/site" -type f ! -name varnatek-site-state.txt ! -name varnatek-site-replay.bin | wc -l)" = "$(wc -l <"$work/site/varnatek-site.txt")" ] ||
          fail "under $cap MB over $over, the site is not what its manifest lists"
        ;;
      2)
        [ "$(wc -l <"$work/err")" = 1 ] || fail "under $cap MB, refused in more than one line: $(cat "$work/err")"
        grep -F "varnatek: cannot read $book/varnatek.log: " "$work/err" >/dev/null ||
          fail "under $cap MB, the refusal does not name the history: $(cat "$work/err")"
        if [ "$over" = new ]; then
          [ ! -e "$work/site" ] || fail "under $cap MB, publish made a site it then refused"
        else
          "$python" "$src/tests/e2e/site_links.py" --links "$work/site" >"$work/faults" ||
            fail "under $cap MB, the refused publish over a site left: $(head -n 3 "$work/faults")"
        fi
        ;;
      *) fail "under $cap MB over $over, publish ended with status $status: $(cat "$work/err")" ;;
    esac
  done
done
# The sweep runs from refusals to a whole site.
case $seen in *" 2 "*" 0 "*) ;; *) fail "the statuses under the caps were$seen" ;; esac
pass
