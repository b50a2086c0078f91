# Signals from outside end the program with 128 + the signal's number and
# write nothing, with the terminal given back; a terminal that closes ends it
# with 129, at once rather than in a spin on the dead input.
source "$(dirname "$0")/lib.sh"

for case in TERM:143 HUP:129 INT:130; do
  signal=${case%:*}
  status=${case#*:}
  dir=$(new_dir)
  fresh_server
  start_program "$dir"
  wait_for_text "Player 1"
  wait_for_program
  kill -s "$signal" "$(program_pid)"
  expect_exit "$status"
  expect_terminal_restored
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

pass
