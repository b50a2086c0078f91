# Signals from outside end the program with 128 + the signal's number and
# write nothing, with the terminal given back and none of the program's
# screen left in it; a terminal that closes ends it with 129, at once rather
# than in a spin on the dead input. A stop signal gives the terminal back to
# the shell until the program is resumed.
source "$(dirname "$0")/lib.sh"

for case in TERM:143 HUP:129 INT:130; do
  signal=${case%:*}
  status=${case#*:}
  dir=$(new_dir)
  fresh_server
  start_program "$dir"
  wait_for_text "Player 1"
  wait_for_program
  remember_view
  kill -s "$signal" "$(program_pid)"
  expect_exit "$status"
  expect_terminal_restored
  expect_view_gone
  expect_no_file "$dir/varnatek.dat"
done

# The program in a session of its own keeps the pane's terminal but gets no
# hang-up signal when the pane goes: only the dead input tells it.
dir=$(new_dir)
fresh_server
start_in "$dir" "setsid -w sh -c '\"$bin\"; echo \$? >\"$work/status\"'"
wait_for_text "Player 1"
wait_for_program
t kill-pane -t "$target"
status_written() { [ -s "$work/status" ]; }
wait_until "the program to end after the terminal closed" status_written
[ "$(cat "$work/status")" = 129 ] || fail "exit status $(cat "$work/status") after the terminal closed, expected 129"
expect_no_file "$dir/varnatek.dat"

# Stopped from outside and resumed by the shell's job control.
dir=$(new_dir)
fresh_server
start_in "$dir" "env PS1='$ ' bash --norc --noprofile -i"
wait_for_text '$'
t send-keys -t "$target" "'$bin'" Enter
wait_for_text "Player 1"
wait_for_program
remember_view
kill -s TSTP "$(program_pid)"
wait_for_text "Stopped"
expect_terminal_restored
expect_view_gone
t send-keys -t "$target" "fg" Enter
wait_for_program
wait_for_text "Player 1         Player 2         Player 3"
t send-keys -t "$target" Down Escape
wait_until "the store file after resuming" test -s "$dir/varnatek.dat"
expect_size "$dir/varnatek.dat" 39410

pass
