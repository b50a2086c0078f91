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

# The record rows hold a reference record: a line beside the ranking.
mkdir "$work/records"
site_tool record-book "$work/records" || fail "cannot write the book of the record rows"
publish "$work/records-site" "$work/records"

for site in records-site tie-site game-site sample-site hostile-site empty-site one-site; do tidy_all "$work/$site"; done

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
# The players side by side on a phone, scrolled, and on paper.
site_tool compare "$work/sample-site" >/dev/null || fail "compare.html of the sample"
site_tool compare "$work/hostile-site" >/dev/null || fail "compare.html of the hostile names"
# Sites without a history, whose pages link no feed: every link of every page there.
site_tool check "$work/one-site" "$work/one" || fail "the one-player site in the browser"
site_tool check "$work/empty-site" "$work/empty" || fail "the empty book's site in the browser"
# A room's screen: with --refresh every page reloads itself; without it none asks to.
publish --refresh 1 "$work/refresh-site" "$work/game/book"
for page in index.html level/01.html player/ayla.html compare.html history.html; do
  grep -q '<meta http-equiv="refresh" content="1">' "$work/refresh-site/$page" || fail "$page has no refresh"
done
site_tool refresh "$work/refresh-site" level/01.html 1 >/dev/null || fail "a page published with --refresh 1 stays"
! grep -rl 'http-equiv="refresh" content="[1-9][0-9]*">' "$work/game-site" || fail "a page reloads itself by default"
# The same through the import's publish.
cp -R "$src/examples/game" "$work/game-import"
"$bin" import --publish "$work/import-site" --refresh 45 "$work/game-import/book" </dev/null >/dev/null 2>&1 ||
  fail "import --publish --refresh exited with $?"
grep -q '<meta http-equiv="refresh" content="45">' "$work/import-site/index.html" || fail "the import's site has no refresh"
# Player 13 was named Ayla in the save that typed her first 1 INT.
rows=$(site_tool history "$work/game-site" 1) || fail "cannot read the history of 1 INT"
[ "$(echo "$rows" | head -n 1)" = "1|2026-11-03 20:14|1:04.18|Ayla|" ] || fail "1 INT's history begins: $rows"
# Equal times: one rank, the first to set the time holds the record, and the
# index names every holder of the tie.
tie=$(site_tool ranking "$work/tie-site" 3 | tr '\n' ',') || fail "cannot read the tie's ranking"
[ "$tie" = "held First, Later,records none,1 First,1 Later,3 Third," ] || fail "the tie reads $tie"
# A world record typed in: a line of its own, the players ranked from 1, no
# page, and no column among the players.
records=$(site_tool ranking "$work/records-site" 1 | tr '\n' ',') || fail "cannot read the record rows' ranking"
[ "$records" = "held Ayla,records Record row: World record 1:10.00.,1 Ayla,2 Borek," ] ||
  fail "1 INT with a world record reads $records"
[ ! -e "$work/records-site/player/worldrecord.html" ] || fail "the world record has a page"
! grep -q "World record" "$work/records-site/compare.html" || fail "the world record is among the players"
site_tool check "$work/records-site" "$work/records" || fail "the record rows' site in the browser"
# Borek's time on 5 INT, the record, was emptied on 2026-11-17: the level says so.
rows=$(site_tool history "$work/game-site" 5) || fail "cannot read the history of 5 INT"
echo "$rows" | grep -q "^|2026-11-17 [0-9:]*|Removed: no one has a time|Borek 1:00.00, removed$" ||
  fail "5 INT's history does not mark its removed record: $rows"
# A player renamed to an empty name keeps the times, shown by the row with
# a word for why.
cp -R "$src/examples/game" "$work/unnamed"
book_tool set "$work/unnamed/book" name 13 "" || fail "cannot empty row 13's name"
publish "$work/unnamed-site" "$work/unnamed/book"
unnamed=$(site_tool ranking "$work/unnamed-site" 1 | tail -n 1) || fail "cannot read 1 INT's ranking"
[ "$unnamed" = "1 (row 13)a player without a name in the book" ] || fail "1 INT without Ayla's name reads $unnamed"
# Dag, renamed Dagny, keeps an address that leads to her page.
landed=$(site_tool follow "$work/game-site" player/dag.html) || fail "cannot open Dag's old address"
[ "$landed" = "player/dagny.html Dagny" ] || fail "Dag's old address ends on $landed"
[ "$hostile_status" = 0 ] || fail "the hostile names' site in the browser: $(cat "$work/hostile-check")"
pass
