# A varnatek.log that is not a history of this version (a later version's,
# a file of the user's own) is neither read nor appended to: history and
# publish refuse it (status 2, one line), and a save leaves it as it is and
# keeps its entries pending (status 1, the bell and a line in the full-screen
# program), until a history that can take them is there. An empty
# varnatek.log is a new history.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/history_lib.sh"

for foreign in "varnatek history 2" "my notes on the season"; do
  new_game
  { echo "$foreign"; tail -n +2 "$src/examples/game/book/varnatek.log"; } >"$book/varnatek.log"
  cp "$book/varnatek.log" "$work/foreign"

  status=0
  "$bin" history "$book" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 2 ] || fail "history: status $status for \"$foreign\""
  [ "$(wc -l <"$work/err")" = 1 ] && grep -F "varnatek.log: it is not a varnatek history" "$work/err" >/dev/null ||
    fail "history: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "history printed entries of a foreign file"

  status=0
  "$bin" publish "$work/site" "$book" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 2 ] || fail "publish: status $status for \"$foreign\""
  [ "$(wc -l <"$work/err")" = 1 ] || fail "publish: $(cat "$work/err")"
  [ ! -e "$work/site" ] || fail "publish made a site from a foreign history"

  status=0
  "$bin" import "$book" </dev/null >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 1 ] || fail "import: status $status for \"$foreign\""
  grep -F "cannot write $book/varnatek.log: it is not a varnatek history" "$work/err" >/dev/null || fail "import: $(cat "$work/err")"
  cmp -s "$book/varnatek.log" "$work/foreign" || fail "the foreign file was written to"
  [ "$(grep -c $'\timport$' "$book/varnatek.log.pending")" = "$(wc -l <"$work/out")" ] ||
    fail "the save's entries are not kept pending"
done

pending_imports=$(wc -l <"$work/out")

# The full-screen program on the last one: its save keeps the entries
# pending too, rings the bell and names the file.
session
type_time
leave 1
history_has_text "varnatek: cannot write varnatek.log: it is not a varnatek history" || fail "Esc names no failure"
[ "$(pane_format '#{window_bell_flag}')" = 1 ] || fail "no bell"
cmp -s "$book/varnatek.log" "$work/foreign" || fail "Esc wrote to the foreign file"
grep -F $'\t1 INT\t' "$book/varnatek.log.pending" | grep $'\t1:23.45\ttyped$' >/dev/null ||
  fail "the typed time is not pending"

# The file moved aside, the next save appends everything pending to a new
# history, in order: the first import's entries, the typed time, then its
# own.
mv "$book/varnatek.log" "$work/notes"
status=0
"$bin" import "$book" </dev/null >/dev/null 2>"$work/err" || status=$?
[ "$status" = 0 ] || fail "the save after the foreign file went: status $status: $(cat "$work/err")"
head -n 1 "$book/varnatek.log" | grep -x "varnatek history 1" >/dev/null || fail "no first line"
[ "$(head -n $((pending_imports + 1)) "$book/varnatek.log" | grep -c $'\timport$')" = "$pending_imports" ] ||
  fail "the pending import entries were not appended first"
[ "$(sed -n "$((pending_imports + 2))p" "$book/varnatek.log" | cut -f2,5,6)" = $'1 INT\t1:23.45\ttyped' ] ||
  fail "the typed time does not follow them: $(sed -n "$((pending_imports + 2))p" "$book/varnatek.log")"
[ ! -e "$book/varnatek.log.pending" ] || fail "the pending file stayed"

# An empty history is a new one: the next save writes its first line.
new_game
: >"$book/varnatek.log"
"$bin" history "$book" >"$work/out" || fail "history refused an empty file"
status=0
"$bin" import "$book" </dev/null >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 0 ] || fail "import on an empty history: status $status: $(cat "$work/err")"
head -n 1 "$book/varnatek.log" | grep -x "varnatek history 1" >/dev/null || fail "the empty history got no first line"
[ "$(grep -c $'\timport$' "$book/varnatek.log")" = "$(wc -l <"$work/out")" ] || fail "the entries were not appended"

pass
