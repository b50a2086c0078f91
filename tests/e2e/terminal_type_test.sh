# A terminal type that is missing, unknown, or cannot place the cursor: one
# line that says so, status 2, no file touched, and the terminal as it was.
# An unknown type names the two ways on, and the second one works.
source "$(dirname "$0")/lib.sh"

check() {
  local env_args=$1 message=$2 dir
  dir=$(new_dir)
  start_program "$dir" --prefix "env $env_args"
  expect_exit 2
  wait_for_text "varnatek: $message"
  # The line may wrap on the pane: counted joined.
  [ "$(t capture-pane -p -J -t "$target" | grep -c .)" = 2 ] || fail "expected one line before the exit status, got: $(pane_text)"
  expect_terminal_restored
  [ -z "$(ls -A "$dir")" ] || fail "files appeared: $(ls -A "$dir")"
}

check "-u TERM" "TERM is not set"
check "TERM=no-such-terminal" "unknown terminal type \"no-such-terminal\""
t capture-pane -p -J -t "$target" | grep -F "install ncurses-term for more terminal types, or run varnatek with TERM=xterm-256color" >/dev/null ||
  fail "the refusal names no way on: $(pane_text)"
open_and_leave "$(new_dir)" --prefix "env TERM=xterm-256color"
check "TERM=dumb" "terminal type \"dumb\" cannot place the cursor"

pass
