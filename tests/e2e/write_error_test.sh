# A store file that cannot be written when the user leaves: the program stays
# open with a notice naming the file and the reason, and the old file stays
# as it was. Ctrl-C at the notice leaves without saving: after the terminal
# is given back one line names the file and the reason, with exit status 1.
source "$(dirname "$0")/lib.sh"

dir=$(new_dir)
printf 'old book' >"$dir/varnatek.dat"
# A file-size limit far below the store file's 39410 bytes.
start_on "$dir" --prefix "ulimit -f 8;"
t send-keys -t "$target" Escape
wait_for_text "The book could not be saved."
wait_for_text "varnatek.dat: File too large"
wait_for_text "Esc: try again   Ctrl-C: leave without saving"
# Esc tries again, and fails again the same way.
t send-keys -t "$target" Escape
wait_for_text "varnatek.dat: File too large"
t send-keys -t "$target" C-c
expect_exit 1
expect_terminal_restored
wait_for_text "varnatek: cannot write varnatek.dat: File too large"
expect_one_error_line
[ "$(cat "$dir/varnatek.dat")" = "old book" ] || fail "the old store file was changed"
[ "$(ls -A "$dir")" = varnatek.dat ] || fail "a temporary file was left: $(ls -A "$dir")"

pass
