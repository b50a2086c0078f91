# The record rows as a new club meets them: --new names rows 1 and 2 "World
# record" and "Local record", the user types a world record by hand and names
# the first player in row 3. A faster run of that player lowers the record:
# varnatek import prints the record row's change with a last field "record"
# and logs it with the cause record, the player's own time with import;
# varnatek history --level 1 shows it so; I in the program (which ranks the
# player first) and the watch do the same.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/import_lib.sh"
source "$(dirname "$0")/import_watch_lib.sh"

# stats_with TIME: the game's statistics file with Ayla's TIME ("01:05:00")
# on level 1 alone.
stats_with() {
  {
    printf 'preamble\r\n%.0s' 1 2 3 4 5 6 7 8
    printf 'Level 1\r\n    %s    Ayla\r\n\r\n' "$1"
  } >"$work/game/stats.txt.new"
  mv "$work/game/stats.txt.new" "$work/game/stats.txt"
}
book=$work/game/book

# The new book: 1:10.00 typed for World record on level 1, Ayla named in row 3.
mkdir "$work/game"
start_on "$work" --args "--new game/book"
wait_for_row 1 "World record     Local record       Player 3"
type_time 11000 ""
wait_for_in_row 4 "1 INT       1:10.00            DNF"
t send-keys -t "$target" Right Right
answer_box n Name Ayla
wait_for_row 1 "World record     Local record         Ayla"
t send-keys -t "$target" Escape
expect_exit 0

# varnatek import: Ayla's 1:05.00 is her run; the record row follows it.
stats_with 01:05:00
run_import "$work/out" game/book
[ "$status" = 0 ] || fail "varnatek import: status $status: $(cat "$work/err")"
[ "$(cat "$work/out")" = "$(printf '1 INT\tWorld record\t1:10.00\t1:05.00\trecord\n1 INT\tAyla\tDNF\t1:05.00')" ] ||
  fail "the import's lines do not tell the record: $(cat -A "$work/out")"
[ "$(tail -n 2 "$book/varnatek.log" | cut -f2-)" = "$(printf '1 INT\tWorld record\t1:10.00\t1:05.00\trecord\n1 INT\tAyla\tDNF\t1:05.00\timport')" ] ||
  fail "the history does not log the record: $(tail -n 2 "$book/varnatek.log" | cat -A)"

# varnatek history --level 1: the typed record, then its lowering as a record.
"$bin" history --level 1 "$book" >"$work/history" || fail "varnatek history: status $?"
grep -Eq '^[-0-9T:.+]+  1 INT  World record  1:10.00  1:05.00  record$' "$work/history" ||
  fail "history --level 1 does not show the record: $(cat "$work/history")"
grep -Eq '^[-0-9T:.+]+  1 INT  World record      DNF  1:10.00  typed$' "$work/history" ||
  fail "history --level 1 lost the typed record: $(cat "$work/history")"
"$bin" history --player "World record" --format csv "$book" >"$work/history.csv" || fail "history --format csv: $?"
[ "$(cut -d, -f2- "$work/history.csv" | tr -d '\r' | tail -n 1)" = "1 INT,World record,,7000,6500,record" ] ||
  fail "the CSV history does not tell the record: $(cat "$work/history.csv")"

# I in the program, then Esc: the same causes in the history; on level 1's
# ranking Ayla is first, the record row beside her without a rank.
stats_with 01:02:00
before=$(wc -l <"$book/varnatek.log")
start_on "$book"
t send-keys -t "$target" i M
wait_for_row 1 "World record      1:02.00    1 INT"
row_is 2 "1 Ayla              1:02.00    +00.00" || fail "Ayla is not ranked first: $(pane_row 2)"
t send-keys -t "$target" Escape
expect_exit 0
[ "$(tail -n +$((before + 1)) "$book/varnatek.log" | cut -f2-)" = "$(printf '1 INT\tWorld record\t1:05.00\t1:02.00\trecord\n1 INT\tAyla\t1:05.00\t1:02.00\timport')" ] ||
  fail "I and Esc do not log the record: $(tail -n +$((before + 1)) "$book/varnatek.log" | cat -A)"

# The watch: its block of lines tells the record too.
start_watch watch game/book
wait_for_watching watch
stats_with 01:01:00
since=$(date +%s%N)
record_line() { grep -qF "$(printf '1 INT\tWorld record\t1:02.00\t1:01.00\trecord')" "$work/watch.out"; }
wait_within 10000 "the watch's line for the record" record_line
grep -qxF "$(printf '1 INT\tAyla\t1:02.00\t1:01.00')" "$work/watch.out" ||
  fail "the watch's line for Ayla's run: $(cat -A "$work/watch.out")"
stop_watch TERM

pass
