# The save and its backup apart. A user whose book directory they cannot
# write, but whose store file is a link to one they can: Esc writes the book
# all the same, and only the backup (and the journal and the history) is named as failed,
# status 1. A book left unchanged leaves the store file and the backup as they
# were, to the time they were written.
source "$(dirname "$0")/lib.sh"

# The default book, written by the program itself.
dir=$(new_dir)
open_and_leave "$dir"
cp "$dir/varnatek.dat" "$work/default.dat"

# An unchanged book: nothing is written.
dir=$(new_dir)
cp "$work/default.dat" "$dir/varnatek.dat"
echo "the backup of an earlier save" >"$dir/varnatek.bak"
cp "$dir/varnatek.bak" "$work/earlier.bak"
touch -d '2001-02-03 04:05:06' "$dir/varnatek.dat" "$dir/varnatek.bak"
written=$(stat -c %Y "$dir/varnatek.dat")
open_and_leave "$dir"
cmp -s "$dir/varnatek.bak" "$work/earlier.bak" || fail "an unchanged book replaced the backup"
[ "$(stat -c %Y "$dir/varnatek.dat")" = "$written" ] || fail "an unchanged book was written again"
[ "$(stat -c %Y "$dir/varnatek.bak")" = "$written" ] || fail "the backup was written again"
[ "$(ls -A "$dir" | tr '\n' ' ')" = "varnatek.bak varnatek.dat " ] || fail "left: $(ls -A "$dir")"

# The book directory is not the user's; the linked store file and its
# directory are. Root writes anywhere, so root runs the program as another
# user.
normal_user || skip "the unwritable book directory needs setpriv when run as root"
[ ${#as_user[@]} = 0 ] || bin=$(user_copy "$bin")
chmod 755 "$work"
dir=$(new_dir)
mkdir "$work/mine"
cp "$work/default.dat" "$work/mine/real.dat"
ln -s "$work/mine/real.dat" "$dir/varnatek.dat"
[ ${#as_user[@]} = 0 ] || chown -R "$user_ids" "$work/mine"
chmod 555 "$dir"
start_on "$dir" --prefix "${as_user[*]}"
keep_bytes
type_time
wait_for_journal_bell
t send-keys -t "$target" Escape
expect_exit 1
expect_terminal_restored
[ "$(first_time "$work/mine/real.dat")" = 8345 ] || fail "the book was not saved for a backup that failed"
[ -L "$dir/varnatek.dat" ] || fail "the link was replaced"
wait_for_text "varnatek: cannot write varnatek.bak: Permission denied"
history_has_text "varnatek: cannot write varnatek.jnl: Permission denied" || fail "the journal's failure is not named"
# The history cannot be written in the book directory either: failed
# writes of their own, which cost the book nothing, and the save's entry
# comes out last in the history's own form, to be kept by hand.
history_has_text "varnatek: cannot write varnatek.log.pending: Permission denied" || fail "the history's failure is not named"
history_has_text "varnatek: cannot write varnatek.log: Permission denied" || fail "the history's failure is not named"
pane_history | grep -q '^20[0-9-]*T[0-9:.+-]* *1 INT *Player 1 *DNF *1:23.45 *typed$' || fail "the unwritten entry is not shown"
[ "$(pane_history | grep -c '^varnatek: ')" = 5 ] || fail "expected five error lines"
lacks_text "varnatek.dat:" || fail "the book is named as failed"
[ "$(ls -A "$dir")" = varnatek.dat ] || fail "left in the book directory: $(ls -A "$dir")"
[ "$(ls -A "$work/mine")" = real.dat ] || fail "left beside the book: $(ls -A "$work/mine")"

# varnatek import in the same place: the book is saved through the link, the
# backup and the history cannot be, and the status says a write failed.
cp "$src/examples/game/book/varnatek.dat" "$work/mine/sample.dat"
[ ${#as_user[@]} = 0 ] || chown "$user_ids" "$work/mine/sample.dat"
dir=$(new_dir)
ln -s "$work/mine/sample.dat" "$dir/varnatek.dat"
chmod 555 "$dir"
status=0
stats=$(user_copy "$src/examples/game/stats.txt")
"${as_user[@]}" "$bin" import --stats "$stats" "$dir" </dev/null >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "import: status $status with the backup unwritten: $(cat "$work/err")"
[ "$(wc -l <"$work/out")" -gt 100 ] || fail "import: the changes were not listed"
cmp -s "$work/mine/sample.dat" "$src/examples/game/book/varnatek.dat" && fail "import: the book was not saved"
grep -F "varnatek: cannot write $dir/varnatek.bak: Permission denied" "$work/err" >/dev/null ||
  fail "import: the backup's failure is not named: $(cat "$work/err")"
! grep -F "varnatek.dat:" "$work/err" || fail "import: the book is named as failed"

pass
