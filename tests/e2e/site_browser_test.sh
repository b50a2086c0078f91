# The published site in a real browser: the sample game as shipped and after
# its import with three days of history, and a book of awkward names, each
# published and opened page by page in headless Chromium
# (tests/e2e/site_browser.py: names, first times, links, no sideways
# scrolling, tables and charts in their boxes at 360, 1100 and 1280 px); a
# renamed player's old address, a tie, the first record of the shipped
# sample; and every page of those and of an empty and a one-player book
# through tidy.
# Skips (77) where tidy, Chromium, its driver or Selenium is not installed.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/site_lib.sh"
need_tool tidy tidy "checking the site's HTML"

publish() { publish_site "$@" || fail "publish $* exited with $?"; }

# Every page through the HTML5 checker: no error (status 2), and no warning;
# the pages of a site in parallel, each with its own report.
tidy_all() {
  local bad
  bad=$(find "$1" -name '*.html' -print0 | sort -z |
    xargs -0 -P "$(nproc)" -I{} sh -c 'tidy -q -e -utf8 "$1" >/dev/null 2>&1 || echo "$1"' sh {})
  [ -z "$bad" ] || fail "tidy on $(echo "$bad" | head -n 1): $(tidy -q -e -utf8 "$(echo "$bad" | head -n 1)" 2>&1)"
}

mkdir -p "$work/sample" "$work/hostile" "$work/empty" "$work/one"
# The game's sample as shipped, with its own history.
cp -R "$src/examples/game" "$work/game"
publish "$work/game-site" "$work/game/book"
"$driver" --write-imported-sample "$work/sample" || fail "cannot lay out the sample"
publish "$work/sample-site" "$work/sample"
site_tool hostile-book "$work/hostile" || fail "cannot write the hostile book"
publish --title "Names & <marks>" "$work/hostile-site" "$work/hostile"

# An empty book (a store file of zeros) and one with a single player.
book_tool blank "$work/empty"
cp "$work/empty/varnatek.dat" "$work/one/varnatek.dat"
book_tool set "$work/one" name 21 Solo
publish "$work/empty-site" "$work/empty"
publish "$work/one-site" "$work/one"
[ "$(find "$work/one-site/player" -name '*.html' | wc -l)" = 1 ] || fail "the one-player book has no single page"
[ -z "$(find "$work/empty-site/player" -type f)" ] || fail "the empty book has player pages"

# Two players on one time, and their history.
mkdir "$work/tie"
site_tool tie-book "$work/tie" || fail "cannot write the book of a tie"
publish "$work/tie-site" "$work/tie"

for site in tie-site game-site sample-site hostile-site empty-site one-site; do tidy_all "$work/$site"; done

# Both sites at once, each in a browser of its own.
site_tool check "$work/hostile-site" "$work/hostile" >"$work/hostile-check" 2>&1 &
hostile=$!
status=0
site_tool check "$work/sample-site" "$work/sample" || status=$?
hostile_status=0
wait "$hostile" || hostile_status=$?
[ "$status" = 77 ] && exit 77
[ "$status" = 0 ] || fail "the sample's site in the browser"
site_tool check "$work/game-site" "$work/game/book" || fail "the shipped sample's site in the browser"
# Player 13 was named Ayla in the save that typed her first 1 INT.
rows=$(site_tool history "$work/game-site" 1) || fail "cannot read the history of 1 INT"
[ "$(echo "$rows" | head -n 1)" = "2026-11-03|1:04.18|Ayla|" ] || fail "1 INT's history begins: $rows"
# Equal times: one rank, the first to set the time holds the record.
tie=$(site_tool ranking "$work/tie-site" 3 | tr '\n' ',') || fail "cannot read the tie's ranking"
[ "$tie" = "held First,1 First,1 Later,3 Third," ] || fail "the tie reads $tie"
# Dag, renamed Dagny, keeps an address that leads to her page.
landed=$(site_tool follow "$work/game-site" player/dag.html) || fail "cannot open Dag's old address"
[ "$landed" = "player/dagny.html Dagny" ] || fail "Dag's old address ends on $landed"
[ "$hostile_status" = 0 ] || fail "the hostile names' site in the browser: $(cat "$work/hostile-check")"
pass
