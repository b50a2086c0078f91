# The players' page addresses as the book and its history grow: a player
# added beside one with the same address, and one whose name has no letters,
# move no one; a rename out of a numbered address leaves it leading to the new
# page, and a new player takes none that is in use; the rows ordered anew move
# no page; a renamed player's old anchor on a level page still leads to them.
# Each step publishes with the real binary over the last site.
source "$(dirname "$0")/lib.sh"
python=/usr/bin/python3
[ -x "$python" ] || python=python3

book=$work/book
site=$work/site
mkdir -p "$book"

# step N: the book and history after step N (1 to 5), written as the program
# would have left them.
step() {
  VARNATEK_BOOK_TOOL=$book_tool_program "$python" - "$src/tests/e2e" "$book" "$1" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[1])
import site_browser as sb
book, step = sys.argv[2], int(sys.argv[3])
names = [b"Player %d" % (row + 1) for row in range(sb.PLAYERS)]
times = [[0] * sb.SLOTS for _ in range(sb.PLAYERS)]
log = ["varnatek history 1"]
def when(n): return "2027-01-03T20:%02d:00.%03d+01:00" % (n, 100 + n)
def timed(n, row, name, time):
    names[row] = name
    times[row][3] = time
    log.append("%s\t4 INT\t%s\tDNF\t%s\timport" % (when(n), name.decode(), sb.time_text(time)))
def renamed(n, row, name):
    log.append("%s\t\t%s\t%s\t%s\trenamed" % (when(n), name.decode(), names[row].decode(), name.decode()))
    names[row] = name
timed(1, 10, b"Ayla", 5000)
timed(1, 11, b"ayla", 5100)
timed(1, 20, b"??", 6000)
timed(1, 21, b"**", 6100)
if step >= 2:
    renamed(2, 12, b"AYLA")
    timed(2, 12, b"AYLA", 5200)
    renamed(2, 14, b"!!")
    timed(2, 14, b"!!", 6200)
if step >= 3:
    renamed(3, 11, b"Zed")
if step >= 4:
    renamed(4, 13, b"ayla")
    timed(4, 13, b"ayla", 5300)
if step >= 5:
    # The import orders the rows anew: Ayla and AYLA change places.
    for table in (names, times):
        table[10], table[12] = table[12], table[10]
sb.write_book(book, times, names)
open(os.path.join(book, "varnatek.log"), "w").write("\n".join(log) + "\n")
PY
  "$bin" publish "$site" "$book" </dev/null 2>"$work/err" || fail "step $1: the publish: $(cat "$work/err")"
}

# page_of ADDRESS NAME: player/ADDRESS.html is NAME's own page.
page_of() {
  grep -F "<h1>$2</h1>" "$site/player/$1.html" >/dev/null ||
    fail "step $at: player/$1.html is not $2's page: $(grep -o '<h1>[^<]*</h1>' "$site/player/$1.html" || echo none)"
  ! grep -F 'http-equiv="refresh"' "$site/player/$1.html" >/dev/null || fail "step $at: player/$1.html leads on"
}
# leads ADDRESS TARGET: player/ADDRESS.html leads on to player/TARGET.html.
leads() {
  grep -F "url=$2.html\"" "$site/player/$1.html" >/dev/null ||
    fail "step $at: player/$1.html does not lead to $2.html"
}

at=1 && step 1
page_of ayla Ayla && page_of ayla-2 ayla && page_of player-1 '??' && page_of player-2 '**'
[ ! -e "$site/player/player13.html" ] || fail "a row not in use has a page"

at=2 && step 2
page_of ayla Ayla && page_of ayla-2 ayla && page_of ayla-3 AYLA
page_of player-1 '??' && page_of player-2 '**' && page_of player-3 '!!'

at=3 && step 3
page_of zed Zed && leads ayla-2 zed
grep -F '<tr class="player" id="zed"><td class="num"><span id="ayla-2"></span>' "$site/level/04.html" >/dev/null ||
  fail "the old anchor #ayla-2 on level 4 does not lead to Zed's row"
if command -v tidy >/dev/null; then
  tidy -q -e -utf8 "$site/level/04.html" >"$work/tidy" 2>&1 || fail "tidy on the level with the old anchor: $(cat "$work/tidy")"
fi

at=4 && step 4
page_of ayla-4 ayla && leads ayla-2 zed && page_of ayla Ayla && page_of ayla-3 AYLA

at=5 && step 5
page_of ayla Ayla && page_of ayla-3 AYLA && page_of ayla-4 ayla && page_of zed Zed && leads ayla-2 zed
grep -F 'href="player/ayla.html">Ayla<' "$site/index.html" >/dev/null || fail "the index links Ayla elsewhere"
pass
