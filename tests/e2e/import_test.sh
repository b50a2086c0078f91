# varnatek import on the real binary, standard input not a terminal: the same
# store file and backup as the program writes after I and Esc on a copy of the
# same book (in the player view, and in the multiplayer view on a total); one
# line per changed time, players followed by name through the ordering; a
# second import and --dry-run write nothing; --stats relative to where the
# command is typed.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/import_lib.sh"
[ -n "$src" ] || fail "the source directory is needed for the sample game"
need_tool python3 python3 "working out the changes"

# The player view: the import's store file and backup against the program's.
book=$(sample by-import)
keys=$(sample by-keys)
(cd "$work" && "$bin" export by-import/book >"$work/before.csv") || fail "export before the import"
run_import "$work/lines" by-import/book
[ "$status" = 0 ] || fail "import exited with $status: $(cat "$work/err")"
[ ! -s "$work/err" ] || fail "import wrote to stderr: $(cat "$work/err")"
import_by_keys "$keys" "Ayla            Borek            Cosmin"
cmp "$book/varnatek.dat" "$keys/varnatek.dat" || fail "the store file differs from the program's after I and Esc"
cmp "$book/varnatek.bak" "$keys/varnatek.bak" || fail "the backup differs from the program's"
cmp -s "$book/varnatek.bak" "$src/examples/game/book/varnatek.dat" || fail "the backup is not the old book"
[ "$(ls -A "$book" | tr '\n' ' ')" = "save varnatek.bak varnatek.dat varnatek.log " ] || fail "files left: $(ls -A "$book")"

# The lines: every time that differs between the exports before and after,
# players by name (they are unique in the sample), level by level.
(cd "$work" && "$bin" export by-import/book >"$work/after.csv") || fail "export after the import"
python3 - "$work" <<'PY' || fail "the printed lines are not the changes"
import csv, sys
work = sys.argv[1]
def players(name):
    rows = list(csv.reader(open(f"{work}/{name}", newline='', encoding='utf-8')))
    return rows[0][2:92], {r[1]: r[2:92] for r in rows[1:]}
def shown(hundredths):
    if not hundredths:
        return 'DNF'
    t = int(hundredths)
    h, m, s, c = t // 360000, t // 6000 % 60, t // 100 % 60, t % 100
    return f"{h}:{m:02}:{s:02}.{c:02}" if h else f"{m}:{s:02}.{c:02}" if m else f"{s}.{c:02}"
levels, before = players('before.csv')
_, after = players('after.csv')
want = [f"{levels[l]}\t{n}\t{shown(before[n][l])}\t{shown(after[n][l])}"
        for l in range(90) for n in sorted(after, key=list(after).index) if before[n][l] != after[n][l]]
got = open(f"{work}/lines", encoding='utf-8').read().split('\n')
assert got[-1] == '', 'the last line is not ended'
assert got[:-1] == want, (got[:5], want[:5], len(got), len(want))
assert got[0] == '1 INT\tBorek\tDNF\t1:01.33' and '2 INT\tAyla\t1:37.62\t1:37.12' in got, got[:6]
PY

# A second import changes nothing: no line, and the store file, its time and
# the backup as they were.
before=$(snapshot "$book")
run_import "$work/again" by-import/book
[ "$status" = 0 ] || fail "the second import exited with $status: $(cat "$work/err")"
[ ! -s "$work/again" ] || fail "the second import printed: $(head -n 3 "$work/again")"
[ "$(snapshot "$book")" = "$before" ] || fail "the second import wrote"

# --dry-run prints the same lines and writes nothing.
dry=$(sample dry)
before=$(snapshot "$dry")
run_import "$work/dry-lines" --dry-run dry/book
[ "$status" = 0 ] || fail "--dry-run exited with $status: $(cat "$work/err")"
cmp -s "$work/dry-lines" "$work/lines" || fail "--dry-run printed other lines"
[ "$(snapshot "$dry")" = "$before" ] || fail "--dry-run wrote"

# --stats FILE, relative to the directory the command is typed in; a copy of
# the sample statistics elsewhere gives the same book.
other=$(sample other)
mkdir "$work/elsewhere"
mv "$work/other/stats.txt" "$work/elsewhere/game-stats.txt"
run_import "$work/other-lines" --stats elsewhere/game-stats.txt other/book
[ "$status" = 0 ] || fail "--stats exited with $status: $(cat "$work/err")"
cmp "$other/varnatek.dat" "$book/varnatek.dat" || fail "--stats gave another book"

# A book saved in the multiplayer view on the internal total, with total
# slots that do not hold the totals: the view brings them up to date before
# and after the import, and so does the import.
total=$(sample total-by-import)
total_fields=(view multiplayer 1 view level 90) # the internal total, as the level's index
for ((row = 1; row <= 100; row++)); do total_fields+=(time "$row" 91 7 time "$row" 92 7); done
book_tool set "$total" "${total_fields[@]}"
total_keys=$(sample total-by-keys)
cp "$total/varnatek.dat" "$total_keys/varnatek.dat"
run_import "$work/total-lines" total-by-import/book
[ "$status" = 0 ] || fail "import on a total exited with $status: $(cat "$work/err")"
import_by_keys "$total_keys" "Borek"
cmp "$total/varnatek.dat" "$total_keys/varnatek.dat" ||
  fail "the store file saved on a total differs from the program's after I and Esc"
cmp -s "$work/total-lines" "$work/lines" || fail "the lines on a total differ"

pass
