# How a session ends decides what happens to it: only the Ctrl-C key leaves
# without saving, and it leaves the book as it was when the run began (the
# session it took up from the journal included); a signal keeps the journal;
# every change is in the journal at the key that made it, in a modal screen
# too; Esc on the recovery screen starts nothing (status 2); a signal at the
# save-failure notice ends with its own status.
source "$(dirname "$0")/lib.sh"

# start_and_type DIGITS HUNDREDTHS: starts the program on $dir and types a
# time of five digits into the first cell; waits until the journal holds it.
start_and_type() {
  start_on "$dir"
  type_time "$1" ""
  wait_for_journal "$dir" "$2"
}

# An outside SIGINT is a signal, not the Ctrl-C key: the journal stays and is
# offered at the next start.
dir=$(new_dir)
start_and_type 12345 8345
kill -INT "$(program_pid)"
expect_exit 130
journal_holds "$dir" 8345 || fail "kill -INT lost the journal"
[ ! -e "$dir/varnatek.dat" ] || fail "kill -INT wrote the store file"

# R, more edits, Ctrl-C: the journal is the one taken up, byte for byte.
cp "$dir/varnatek.jnl" "$work/taken-up.jnl"
start_program "$dir"
wait_for_text "The last session on this book ended without saving."
t send-keys -t "$target" R
wait_for_text "1:23.45"
type_time 00007 ""
wait_for_journal "$dir" 7
t send-keys -t "$target" C-c
expect_exit 130
cmp -s "$dir/varnatek.jnl" "$work/taken-up.jnl" || fail "Ctrl-C after R did not leave the journal it took up"
[ ! -e "$dir/varnatek.dat" ] || fail "Ctrl-C after R wrote the store file"

# Esc on the recovery screen: nothing started, status 2, the journal kept.
start_program "$dir"
wait_for_text "It changed 1 time."
t send-keys -t "$target" Escape
expect_exit 2
cmp -s "$dir/varnatek.jnl" "$work/taken-up.jnl" || fail "Esc on the recovery screen changed the journal"

# D, then Ctrl-C: the dropped journal stays dropped.
start_program "$dir"
wait_for_text "It changed 1 time."
t send-keys -t "$target" d
wait_for_text "Press 'H' for help"
t send-keys -t "$target" C-c
expect_exit 130
[ -z "$(ls -A "$dir")" ] || fail "Ctrl-C after D left: $(ls -A "$dir")"

# A change in the preset editor is in the journal while the editor is still
# open: a killed program loses nothing of it.
dir=$(new_dir)
start_on "$dir"
t send-keys -t "$target" A
wait_for_text "Player 1                     Show"
t send-keys -t "$target" I
wait_for_text "Player 1                     Hide"
wait_until "the journal of the editor's change" test -s "$dir/varnatek.jnl"
kill_and_wait KILL "$(program_pid)"
start_program "$dir"
wait_for_text "It changed the show presets."
t send-keys -t "$target" R A
wait_for_text "Player 1                     Hide"
t send-keys -t "$target" C-c
expect_exit 130

# A hangup while the save-failure notice is up: 129, the journal kept.
dir=$(new_dir)
start_and_type 00001 1
t send-keys -t "$target" Escape
expect_exit 0
start_and_type 12345 8345
chmod 0444 "$dir/varnatek.dat"
t send-keys -t "$target" Escape
wait_for_text "The book could not be saved."
kill -HUP "$(program_pid)"
expect_exit 129
journal_holds "$dir" 8345 || fail "the hangup at the save notice lost the journal"
[ "$(first_time "$dir/varnatek.dat")" = 1 ] || fail "the read-only book was replaced"

pass
