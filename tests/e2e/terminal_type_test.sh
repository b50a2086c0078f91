# A terminal type that is missing, unknown, or cannot place the cursor: one
# line that says so, status 2, no file touched, and the terminal as it was.
source "$(dirname "$0")/lib.sh"

check() {
  local env_args=$1 message=$2 dir
  dir=$(new_dir)
  fresh_server
  start_program "$dir" "env $env_args"
  expect_exit 2
  wait_for_text "varnatek: $message"
  [ "$(pane_text | grep -c .)" = 2 ] || fail "expected one line before the exit status, got: $(pane_text)"
  expect_terminal_restored
  [ -z "$(ls -A "$dir")" ] || fail "files appeared: $(ls -A "$dir")"
}

check "-u TERM" "TERM is not set"
check "TERM=no-such-terminal" "unknown terminal type \"no-such-terminal\""
check "TERM=dumb" "terminal type \"dumb\" cannot place the cursor"

pass
