#!/usr/bin/env bash
# A save never writes over a store file changed under it: a git pull made by
# hand while the full-screen program is open loses neither side at Esc (the
# backup takes the pulled book, the session's entry follows the pulled
# history), and a change that cannot be merged keeps the session in its
# journal, with a notice.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sync_lib.sh"
need_git
shared_keepers Ayla Borek
a="$work/a/book"
keeper_import "$work/b/book" "1 Ayla 1500"
sync_ok "$work/b/book"

start_on "$a"
wait_for_text "Player 1"
t send-keys -t "$target" Down Down
type_time
git -C "$a" pull -q >"$work/pull" 2>&1 || fail "git pull: $(cat "$work/pull")"
cp "$a/varnatek.dat" "$work/pulled.dat"
t send-keys -t "$target" Escape
expect_exit 0
book_text "$a" >"$work/text"
grep -qxF $'Ayla\t1 INT\t15.00' "$work/text" || fail "the pulled run was written over: $(cat "$work/text")"
grep -qxF $'Player 1\t3 INT\t1:23.45' "$work/text" || fail "the session's time was lost: $(cat "$work/text")"
cmp -s "$a/varnatek.bak" "$work/pulled.dat" || fail "the backup is not the book that was on disk"
log_entries "$a" >"$work/log"
[ "$(wc -l <"$work/log")" = 2 ] && grep -q $'\tAyla\t' "$work/log" && tail -n 1 "$work/log" | grep -q $'\tPlayer 1\t' ||
  fail "the history is not the pulled one with the session's entry after it: $(cat "$work/log")"

# A rename that an import then moved to another row, pulled in while the
# program is open: the save follows the rename through the history pulled
# in with it (the row alone would not tell Borek from Ayla), so Bo keeps
# Borek's times and the session's time stays its own.
sync_ok "$a"
sync_ok "$work/b/book"
keeper_import "$work/b/book" "2 Borek 2500"
sync_ok "$work/b/book"
git -C "$a" pull -q >"$work/pull" 2>&1 || fail "git pull: $(cat "$work/pull")"
start_on "$a"
wait_for_text "Player 1"
t send-keys -t "$target" Down Down Down
type_time 45678 4:56.78
rename_player "$work/b/book" Borek Bo
keeper_import "$work/b/book" "1 Bo 1000" "2 Bo 900"
book_text "$work/b/book" | grep -qxF $'Bo\trow 11' || fail "the import did not move Bo up: $(book_text "$work/b/book")"
sync_ok "$work/b/book"
git -C "$a" pull -q >"$work/pull" 2>&1 || fail "git pull: $(cat "$work/pull")"
t send-keys -t "$target" Escape
expect_exit 0
book_text "$a" >"$work/text"
for line in $'Bo\t1 INT\t10.00' $'Bo\t2 INT\t09.00' $'Ayla\t1 INT\t15.00'; do
  grep -qxF "$line" "$work/text" || fail "no \"$line\" after the save: $(cat "$work/text")"
done
grep -qE $'^Player 1\t[0-9]+ INT\t4:56.78$' "$work/text" || fail "the session's time was lost: $(cat "$work/text")"
! grep -q "^Borek" "$work/text" || fail "the renamed player is back: $(cat "$work/text")"
! grep -q $'^Ayla\t2 INT' "$work/text" || fail "Ayla holds Bo's time: $(cat "$work/text")"
[ "$(log_entries "$a" | tail -n 1 | cut -f3)" = "Player 1" ] || fail "the session's entry is not last: $(cat "$a/varnatek.log")"

# A change under the program that cannot be told from a rename: Borek gone
# and a new name with times elsewhere.
start_on "$a"
wait_for_text "Player 1"
t send-keys -t "$target" Down
type_time 23456 2:34.56
set_row "$a" 12 ""
set_row "$a" 31 Newcomer 5 500
cp "$a/varnatek.dat" "$work/changed.dat"
t send-keys -t "$target" Escape
wait_for_text "The book could not be saved."
wait_for_text "varnatek.dat: changed on disk and cannot be merged"
cmp -s "$a/varnatek.dat" "$work/changed.dat" || fail "the changed store file was written over"
[ -e "$a/varnatek.jnl" ] || fail "no journal keeps the session"
kill_and_wait TERM "$(program_pid)"
[ -e "$a/varnatek.jnl" ] || fail "the journal went with the program"
pass
