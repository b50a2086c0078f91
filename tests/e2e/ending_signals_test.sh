# Every signal from outside whose default ends a process ends the program as
# SIGTERM does: status 128 + the signal, nothing written, and the terminal
# given back as it was before the program started (normal screen, cursor
# shown, the same tty modes), with none of the view left in it.
source "$(dirname "$0")/lib.sh"

for case in QUIT:131 USR1:138 USR2:140 PIPE:141 ALRM:142 RTMIN:$((128 + $(kill -l RTMIN))); do
  signal=${case%:*}
  status=${case#*:}
  dir=$(new_dir)
  fresh_server
  rm -f "$work/stty.before" "$work/stty.after"
  start_in "$dir" "stty -g >'$work/stty.before'; '$bin'; echo \"[exit \$?]\"; stty -g >'$work/stty.after'; exec sleep 3600"
  wait_for_text "Player 1"
  wait_for_program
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

pass
