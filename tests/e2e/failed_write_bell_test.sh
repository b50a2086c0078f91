# S with no save/ cannot write: the bell rings at once and the screen stays
# as it would after a good write; at exit one line names the file and the
# reason, and the status is 1 although the book itself was saved.
source "$(dirname "$0")/lib.sh"

dir=$(new_dir)
start_on "$dir"
keep_bytes
before=$(pane_text)
t send-keys -t "$target" S
wait_for_text "Filename:"
t send-keys -t "$target" abc Enter
wait_for_no_text "Filename:"
wait_until "the bell" bell_rang
same_screen() { [ "$(pane_text)" = "$before" ]; }
wait_until "the view as it was" same_screen
# The same failure twice is one line.
t send-keys -t "$target" S
wait_for_text "Filename:"
t send-keys -t "$target" abc Enter
wait_for_no_text "Filename:"
t send-keys -t "$target" Escape
expect_exit 1
wait_for_text "varnatek: cannot write save/abc.tim: No such file or directory"
expect_one_error_line
[ "$(ls -A "$dir")" = varnatek.dat ] || fail "left: $(ls -A "$dir")"

pass
