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
"$bin" sync "$work/b/book" >/dev/null 2>"$work/err" || fail "sync b: $(cat "$work/err")"

start_program "$a"
wait_for_text "Player 1"
wait_for_program
t send-keys -t "$target" Down Down Enter 1 2 3 4 5
wait_for_text "1:23.45"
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

# A change under the program that cannot be told from a rename: Borek gone
# and a new name with times elsewhere.
fresh_server
start_program "$a"
wait_for_text "Player 1"
wait_for_program
t send-keys -t "$target" Down Enter 2 3 4 5 6
wait_for_text "2:34.56"
set_row "$a" 11 ""
set_row "$a" 30 Newcomer 5 500
cp "$a/varnatek.dat" "$work/changed.dat"
t send-keys -t "$target" Escape
wait_for_text "The book could not be saved."
wait_for_text "varnatek.dat: changed on disk and cannot be merged"
cmp -s "$a/varnatek.dat" "$work/changed.dat" || fail "the changed store file was written over"
[ -e "$a/varnatek.jnl" ] || fail "no journal keeps the session"
kill_and_wait TERM "$(program_pid)"
[ -e "$a/varnatek.jnl" ] || fail "the journal went with the program"
echo PASS
