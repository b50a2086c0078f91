# Input of any size costs time in proportion to it: a paste of 4 MB that opens
# a control sequence and never ends it leaves the program answering the next
# key within a second, and an import of a 2 GB statistics file without one
# level header answers Ctrl-C, a signal and Ctrl-Z within a second while it
# reads.
source "$(dirname "$0")/lib.sh"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# within_a_second START WHAT: fails when more than a second has passed since START.
within_a_second() {
  local took=$(($(now_ms) - $1))
  [ "$took" -le 1000 ] || fail "$2 took $took ms"
}

# The cursor player's row 2 in the cursor's colour: Down has been answered.
cursor_on_level_2() { t capture-pane -p -e -t "$target" | grep -E $'\e\\[93m ?2 INT' >/dev/null; }

dir=$(new_dir)
start_on "$dir"
wait_for_text "Player 1"
{
  printf '\033['
  head -c $((4 * 1024 * 1024)) /dev/zero | tr '\0' '1'
} >"$work/paste"
t load-buffer -b paste "$work/paste"
start=$(now_ms)
t paste-buffer -b paste -t "$target"
t send-keys -t "$target" Down
wait_until "Down after the paste" cursor_on_level_2
within_a_second "$start" "Down after a 4 MB unterminated paste"
has_text "Player 1         Player 2         Player 3" || fail "the paste reached the view"
t send-keys -t "$target" Escape
expect_exit 0
expect_store_file "$dir"

# A statistics file of 2 GB with no level header: the import reads it to the end.
import_running() { ls -l "/proc/$pid/fd" 2>/dev/null | grep -F stats.txt >/dev/null; }
# start_long_import HOW: a game of that statistics file, the program started
# on its book (HOW: program, or shell for one under an interactive shell's job
# control), I pressed and the file being read; $game and $pid name them.
start_long_import() {
  game=$(new_dir)
  mkdir "$game/book"
  truncate -s 2G "$game/stats.txt"
  if [ "$1" = shell ]; then
    start_shell "$game/book" "'$bin'"
  else
    start_on "$game/book"
  fi
  wait_for_text "Player 1"
  pid=$(program_pid)
  t send-keys -t "$target" i
  wait_until "the import to read stats.txt" import_running
}
for case in C-c:130 USR1:138; do
  way=${case%:*}
  status=${case#*:}
  start_long_import program
  start=$(now_ms)
  if [ "$way" = C-c ]; then t send-keys -t "$target" C-c; else kill -s "$way" "$pid"; fi
  expect_exit "$status"
  within_a_second "$start" "$way during the import"
  expect_terminal_restored
  expect_no_file "$game/book/varnatek.dat"
done

# Ctrl-Z during the import stops the program at once, as at a key wait, and
# fg brings it back.
start_long_import shell
start=$(now_ms)
t send-keys -t "$target" C-z
wait_for_text "Stopped"
within_a_second "$start" "Ctrl-Z during the import"
expect_terminal_restored
t send-keys -t "$target" "fg" Enter
wait_for_program
t send-keys -t "$target" C-c
wait_until "the program to end after Ctrl-C" process_gone "$pid"
expect_no_file "$game/book/varnatek.dat"

pass
