# A store file that cannot be written when the user leaves: the old one stays
# as it was, and after the terminal is given back one line names the file and
# the reason, with exit status 1.
source "$(dirname "$0")/lib.sh"

dir=$(new_dir)
printf 'old book' >"$dir/varnatek.dat"
# A file-size limit far below the store file's 39410 bytes.
start_program "$dir" "ulimit -f 8;"
wait_for_text "Press 'H' for help"
wait_for_program
t send-keys -t "$target" Escape
expect_exit 1
expect_terminal_restored
wait_for_text "varnatek: cannot write varnatek.dat: File too large"
[ "$(pane_history | grep -c '^varnatek: ')" = 1 ] || fail "expected one error line"
[ "$(cat "$dir/varnatek.dat")" = "old book" ] || fail "the old store file was changed"
[ "$(ls -A "$dir")" = varnatek.dat ] || fail "a temporary file was left: $(ls -A "$dir")"

pass
