# A new game's first hour as the README tells it: --new starts the book inside
# the game's directory, and I takes a time of the game's stats.txt only for a
# player whose name is that time's name exactly. The players of a new book,
# "Player 3" to "Player 100" after the record rows "World record" and "Local
# record", get nothing until they are named with N; a name that differs in
# letter case gets nothing either. varnatek import and export then see the
# same book.
source "$(dirname "$0")/lib.sh"
[ -n "$src" ] || fail "the source directory is needed for the sample game"

mkdir "$work/game"
cp "$src/examples/game/stats.txt" "$work/game/stats.txt"
start_on "$work" --args "--new game/book"
wait_for_text "World record     Local record       Player 3"

# I before any player is named: nothing to take.
t send-keys -t "$target" i
# N on the third column; the keys are taken in turn, so the name comes after
# the import.
t send-keys -t "$target" Right Right
answer_box n Name Ayla
wait_for_in_row 1 "Ayla"
row_is 4 "1 INT         DNF              DNF              DNF          --          -110%" ||
  fail "a time came to a player not yet named: $(pane_row 4)"

# Named as stats.txt spells it, I brings the player's times.
t send-keys -t "$target" i
wait_for_in_row 4 "59.56"
row_has 5 "1:37.12" || fail "2 INT was not imported: $(pane_row 5)"

# The next player, named in other letter case, gets none of them.
t send-keys -t "$target" +
wait_for_in_row 1 "Player 4"
answer_box n Name ayla
wait_for_in_row 1 "ayla"
t send-keys -t "$target" i n
# The keys are taken in turn: with the box of the N after it open, the
# import is done. Esc leaves the box.
wait_for_text "Name:"
row_is 4 "1 INT         DNF              DNF              DNF          --          -110%" ||
  fail "a name in other letter case took a time: $(pane_row 4)"
t send-keys -t "$target" Escape
wait_for_no_text "Name:"
t send-keys -t "$target" Escape
expect_exit 0

# From a shell, the import finds nothing more, and the export lists both
# named players, the one without a time too, by their book rows, after the
# two record rows.
out=$("$bin" import "$work/game/book") || fail "varnatek import: status $?"
[ -z "$out" ] || fail "a second import changed times: $out"
"$bin" export "$work/game/book" >"$work/times.csv" || fail "varnatek export: status $?"
grep -q '^3,Ayla,5956,9712,' "$work/times.csv" || fail "Ayla's times are not exported: $(cut -c1-40 "$work/times.csv")"
grep -q '^4,ayla,,' "$work/times.csv" || fail "the named player without a time is not exported: $(cut -c1-40 "$work/times.csv")"
grep -q '^1,World record,,.*,1.$' "$work/times.csv" || fail "record row 1 is not exported as one: $(cut -c1-40 "$work/times.csv")"
[ "$(wc -l <"$work/times.csv")" = 5 ] || fail "the export lists rows not in use: $(cut -c1-40 "$work/times.csv")"

pass
