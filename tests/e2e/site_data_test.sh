# Keys that stay: the feed's ids are the same under two titles and in two
# folders; book.json keys each player by the address of their page, the same
# after the rows are ordered anew, and its rows, names, times, levels played,
# unit and a tie's co-holders are those of the book read straight from its
# store file.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/site_lib.sh"

cp -R "$src/examples/game" "$work/game"
book=$work/game/book
publish_site --title "Game night" "$work/one" "$book" 2>"$work/err" || fail "the first publish: $(cat "$work/err")"
publish_site --title "Our best times" "$work/two" "$book" 2>"$work/err" || fail "the second publish: $(cat "$work/err")"
ids() { grep -o '<id>[^<]*</id>' "$1/feed.atom"; }
[ "$(ids "$work/one" | wc -l)" -gt 2 ] || fail "the feed has no entries"
[ "$(ids "$work/one")" = "$(ids "$work/two")" ] || fail "the feed's ids change with the title or the folder"
! ids "$work/one" | grep -F -e Game -e night >/dev/null || fail "the feed's ids hold the title"

# check_data SITE BOOK_DIR: book.json against the book's own store file.
check_data() {
  VARNATEK_BOOK_TOOL=$book_tool_program "$python" - "$src/tests/e2e" "$1" "$2" <<'PY'
import json, os, sys
sys.path.insert(0, sys.argv[1])
import site_browser as sb
site, book = sys.argv[2], sys.argv[3]
times, names = sb.read_book(book)
data = json.load(open(os.path.join(site, "book.json"), encoding="utf-8"))
def fail(text):
    print("FAIL: " + text, file=sys.stderr)
    sys.exit(1)
if data["version"] != 2 or data["unit"] != "hundredths":
    fail("version %r, unit %r" % (data["version"], data.get("unit")))
players = data["players"]
for key, player in players.items():
    row = player["row"] - 1
    if sb.glyphs(names[row]) != player["name"]:
        fail("player %s: row %d holds %r, not %r" % (key, row + 1, names[row], player["name"]))
    # A record row is keyed, as the rankings name it, and may have no page.
    if player["page"] is None and row < 2:
        if os.path.exists(os.path.join(site, "player/%s.html" % key)):
            fail("player %s: a page not named in book.json" % key)
    elif player["page"] != "player/%s.html" % key or not os.path.exists(os.path.join(site, player["page"])):
        fail("player %s: no page %s" % (key, player["page"]))
    played = sum(1 for t in times[row][:sb.LEVELS] if t)
    if player["played"] != played:
        fail("player %s: %r levels played, the book has %d" % (key, player["played"], played))
for level, entry in enumerate(data["levels"]):
    if entry["number"] != level + 1 or entry["heading"] != sb.level_heading(level):
        fail("level %d is numbered %r %r" % (level + 1, entry["number"], entry["heading"]))
    for line in entry["ranking"]:
        row = line["row"] - 1
        if sb.glyphs(names[row]) != line["name"] or times[row][level] != line["time"]:
            fail("%s: row %d holds %r on %r, not %r on %r" % (entry["heading"], row + 1, names[row],
                 times[row][level], line["name"], line["time"]))
        if line["player"] is not None and players[line["player"]]["row"] != line["row"]:
            fail("%s: %s is not row %d" % (entry["heading"], line["player"], line["row"]))
    best = min((t[level] for t in times if t[level]), default=0)
    record = entry["record"]
    if (record is None) != (best == 0) or (record and record["time"] != best):
        fail("%s: record %r, the book's best %d" % (entry["heading"], record, best))
    if record:
        on_it = sorted(line["player"] for line in entry["ranking"] if line["time"] == best and line["rank"])
        if sorted(record["holders"]) != on_it and on_it:
            fail("%s: holders %r, on the best time %r" % (entry["heading"], record["holders"], on_it))
for kind, ranking in data["totals"].items():
    if any(line["row"] <= 2 for line in ranking):
        fail("the %s total ranks a record row: %r" % (kind, [line["name"] for line in ranking]))
for fall in data["records"]:
    if fall["player"] is not None and players[fall["player"]]["row"] != fall["row"]:
        fail("the fall of %s names %s, not row %d" % (fall["heading"], fall["player"], fall["row"]))
print(json.dumps({k: v["name"] for k, v in players.items()}, sort_keys=True))
PY
}
keys_before=$(check_data "$work/one" "$book") || exit 1

# The rows ordered anew, as an import orders them: Ayla and Eero change
# places, times and all. Every key still names its player.
VARNATEK_BOOK_TOOL=$book_tool_program "$python" - "$src/tests/e2e" "$book" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import site_browser as sb
times, names = sb.read_book(sys.argv[2])
times, names = [list(t) for t in times], list(names)
a, b = names.index(b"Ayla"), names.index(b"Eero")
times[a], times[b], names[a], names[b] = times[b], times[a], names[b], names[a]
sb.write_book(sys.argv[2], times, names)
PY
publish_site "$work/one" "$book" 2>"$work/err" || fail "the publish after the rows moved: $(cat "$work/err")"
keys_after=$(check_data "$work/one" "$book") || exit 1
[ "$keys_after" = "$keys_before" ] || fail "the keys moved with the rows: $keys_before / $keys_after"

# A tie: both players on the time, the one who set it first credited first.
mkdir "$work/tie"
site_tool tie-book "$work/tie" || fail "cannot write the tie book"
publish_site "$work/tie-site" "$work/tie" 2>"$work/err" || fail "the tie's publish: $(cat "$work/err")"
check_data "$work/tie-site" "$work/tie" >/dev/null || exit 1
grep -F '"heading":"3 INT","record":{"time":10000,"holders":["first","later"]}' "$work/tie-site/book.json" >/dev/null ||
  fail "the tie's co-holders: $(grep -F '"heading":"3 INT"' "$work/tie-site/book.json")"
# A new book's record rows, named and never played, one holding a world
# record: keyed, as a ranking names them, but with no page, which book.json
# names none of, and no place in the totals.
cp -R "$src/examples/game" "$work/new"
VARNATEK_BOOK_TOOL=$book_tool_program "$python" - "$src/tests/e2e" "$work/new/book" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import site_browser as sb
times, names = sb.read_book(sys.argv[2])
names = list(names)
names[0], names[1] = b"World record", b"Local record"
times = [list(t) for t in times]
times[0][0] = 5000
sb.write_book(sys.argv[2], times, names)
PY
publish_site "$work/new-site" "$work/new/book" 2>"$work/err" || fail "the new book's publish: $(cat "$work/err")"
check_data "$work/new-site" "$work/new/book" >/dev/null || exit 1
grep -F '"localrecord":{"row":2,"name":"Local record","page":null' "$work/new-site/book.json" >/dev/null ||
  fail "the unplayed record row's entry: $(grep -F localrecord "$work/new-site/book.json" | head -c 300)"
pass
