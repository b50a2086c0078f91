# Ctrl-Z stops the program as job control expects: the shell's prompt comes
# back with the terminal given back, and fg shows the screen again and goes on
# with the session. So at every key wait: in a view, in an input box, on the
# small-terminal notice.
source "$(dirname "$0")/lib.sh"

dir=$(new_dir)
fresh_server
start_in "$dir" "env PS1='$ ' bash --norc --noprofile -i"
wait_for_text '$'
t send-keys -t "$target" "'$bin'" Enter
wait_for_text "Player 1"
wait_for_program

suspend_and_resume() {
  local shown=$1
  remember_view
  t send-keys -t "$target" C-z
  wait_for_text "Stopped"
  expect_terminal_restored
  expect_view_gone
  t send-keys -t "$target" "fg" Enter
  wait_for_program
  wait_for_text "$shown"
}

suspend_and_resume "Player 1         Player 2         Player 3"
# The session goes on where it was: Down moves the cursor, N opens the Name
# box, and the box is still open after a stop.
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
expect_size "$dir/varnatek.dat" 39410
grep -a -F "Ab" "$dir/varnatek.dat" >/dev/null || fail "the name typed after a stop is not in the book"

pass
