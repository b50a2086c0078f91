# Every signal from outside whose default ends a process ends the program
# with 128 + the signal's number and writes nothing, with the terminal given
# back as it was before the program started (normal screen, cursor shown, the
# same tty modes) and none of the program's screen left in it; a terminal that
# closes ends it with 129, at once rather than in a spin on the dead input. A
# stop signal, or Ctrl-Z at any key wait, gives the terminal back to the shell
# until the program is resumed.
source "$(dirname "$0")/lib.sh"

for case in TERM:143 HUP:129 INT:130 QUIT:131 USR1:138 USR2:140 PIPE:141 ALRM:142 \
  RTMIN:$((128 + $(kill -l RTMIN))); do
  signal=${case%:*}
  status=${case#*:}
  dir=$(new_dir)
  rm -f "$work/stty.before" "$work/stty.after"
  start_on "$dir" --prefix "stty -g >'$work/stty.before';" --then "stty -g >'$work/stty.after'"
  wait_for_text "Player 1"
  remember_view
  kill -s "$signal" "$(program_pid)"
  expect_exit "$status"
  expect_terminal_restored
  expect_view_gone
  wait_until "the tty modes after the exit" test -s "$work/stty.after"
  [ "$(cat "$work/stty.after")" = "$(cat "$work/stty.before")" ] ||
    fail "SIG$signal left the tty modes $(cat "$work/stty.after"), were $(cat "$work/stty.before")"
  [ -z "$(ls -A "$dir")" ] || fail "SIG$signal left files: $(ls -A "$dir")"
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
start_shell "$dir" "'$bin'"
wait_for_text "Player 1"
remember_view
kill -s TSTP "$(program_pid)"
wait_for_text "Stopped"
expect_terminal_restored
expect_view_gone
t send-keys -t "$target" "fg" Enter
wait_for_program
wait_for_text "Player 1         Player 2         Player 3"

# Ctrl-Z does the same at every key wait: in a view, in an input box, on the
# small-terminal notice; the session goes on where it was.
stops() { pane_history | grep -c "Stopped" || true; }
more_stops() { [ "$(stops)" -gt "$1" ]; }
suspend_and_resume() {
  local shown=$1 before
  before=$(stops)
  remember_view
  t send-keys -t "$target" C-z
  wait_until "the shell to report the stop" more_stops "$before"
  expect_terminal_restored
  expect_view_gone
  t send-keys -t "$target" "fg" Enter
  wait_for_program
  wait_for_text "$shown"
}

suspend_and_resume "Player 1         Player 2         Player 3"
t send-keys -t "$target" Down n
wait_for_text "Name"
suspend_and_resume "Name"
t send-keys -t "$target" A b Enter
wait_for_text "Ab"
t resize-window -t "$target" -x 60 -y 20
wait_for_text "This one is 60x20."
suspend_and_resume "This one is 60x20."
t resize-window -t "$target" -x 80 -y 50
wait_for_text "Ab            Player 2"
t send-keys -t "$target" Escape
wait_until "the store file after the stops" test -s "$dir/varnatek.dat"
expect_store_file "$dir"
grep -a -F "Ab" "$dir/varnatek.dat" >/dev/null || fail "the name typed after a stop is not in the book"

pass
