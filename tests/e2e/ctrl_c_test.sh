# Ctrl-C at any key wait, in the view or on any screen or box a command
# opens, ends the program at once with status 130 and writes nothing; the
# terminal is given back in the modes the shell had with nothing of the
# program's screen left in it, no process of the program is left, and the
# shell echoes and reads lines again.
source "$(dirname "$0")/lib.sh"

# The program started from a shell that checks the tty modes after it.
start_from_shell() {
  start_shell "$1" "modes=\$(stty -g); '$bin'; echo \"[exit \$?]\"; [ \"\$(stty -g)\" = \"\$modes\" ] && echo modes-kept"
  wait_for_text "Player 1"
}

# One case a line: what is open when Ctrl-C comes, then pairs of keys to send
# (tmux key names, split at blanks; empty for none) and the text to wait for
# after them, all separated by "|". The last text is on the screen when
# Ctrl-C is pressed.
cases=(
  "the player view||Player 1"
  # A time typed in full on the way, which must not reach the store file.
  "the multiplayer view|Enter 1 2 3 4 5|1:23.45|m|Player 1          1:23.45    1 INT"
  "the name box, a name half typed|n|Name:|Half|Name: Half"
  # Two digits of five, the entry still open.
  "the time entry|Enter|0:00:00|1 2|1:20:00"
  "the filename box of L|L|Filename:|ab|Filename: ab"
  "the filename box of S|S|Filename:|ab|Filename: ab"
  "the find box|F|Find Player:|Pl|Find Player: Pl"
  "the go-to box|M G|Goto level:|4|Goto level: 4"
  "the help screen of the player view|H|Ctrl-C: Exit without save"
  "the help screen of the multiplayer view|m H|'G': Goto level (1-54: Internal) (55-90: OLP)"
  # A flag changed on the way, which must not reach the store file.
  "the preset editor|A|Player 1                     Show|Enter|Player 1                     Hide"
)

# No process of the program in the pane's session.
no_program_left() { ! pgrep -s "$(pane_format '#{pane_pid}')" -x varnatek >/dev/null; }

for case in "${cases[@]}"; do
  IFS='|' read -r -a steps <<<"$case"
  what=${steps[0]}
  dir=$(new_dir)
  # A save directory, so that S or an export could write if it ran.
  mkdir "$dir/save"
  start_from_shell "$dir"
  for ((i = 1; i < ${#steps[@]}; i += 2)); do
    # shellcheck disable=SC2086 # the keys are split into tmux key names
    [ -z "${steps[i]}" ] || t send-keys -t "$target" ${steps[i]}
    wait_for_text "${steps[i + 1]}"
  done
  pid=$(program_pid) || fail "no program running in $what"
  remember_view
  t send-keys -t "$target" C-c
  expect_exit 130
  wait_for_text "modes-kept"
  expect_terminal_restored
  expect_view_gone
  [ -z "$(find "$dir" -type f)" ] || fail "Ctrl-C in $what wrote $(find "$dir" -type f)"
  ! kill -0 "$pid" 2>/dev/null || fail "the program is still there after Ctrl-C in $what"
  no_program_left || fail "a program process is left after Ctrl-C in $what"
  t send-keys -t "$target" "echo ab''cd" Enter
  wait_for_text "abcd"
done

pass
