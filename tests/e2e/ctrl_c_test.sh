# Ctrl-C at a key wait, in the view or in an input box, ends the program at
# once with status 130 and writes nothing; the terminal is given back in the
# modes the shell had, and the shell echoes and reads lines again.
source "$(dirname "$0")/lib.sh"

# The program started from a shell that checks the tty modes after it.
start_from_shell() {
  fresh_server
  start_in "$1" "env PS1='$ ' bash --norc --noprofile"
  wait_for_text '$'
  t send-keys -t "$target" "modes=\$(stty -g); '$bin'; echo \"[exit \$?]\"; [ \"\$(stty -g)\" = \"\$modes\" ] && echo modes-kept" Enter
  wait_for_text "Player 1"
  wait_for_program
}

dir=$(new_dir)
start_from_shell "$dir"
t send-keys -t "$target" C-c
expect_exit 130
wait_for_text "modes-kept"
expect_terminal_restored
expect_no_file "$dir/varnatek.dat"
t send-keys -t "$target" "echo ab''cd" Enter
wait_for_text "abcd"

# In the name box, with a name half typed.
start_from_shell "$dir"
t send-keys -t "$target" n
wait_for_text "Name:"
t send-keys -t "$target" "Half"
wait_for_text "Name: Half"
t send-keys -t "$target" C-c
expect_exit 130
wait_for_text "modes-kept"
expect_terminal_restored
expect_no_file "$dir/varnatek.dat"

pass
