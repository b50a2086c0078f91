# A terminal narrower than 80 columns or lower than 24 rows shows a notice
# with the size needed and the size at hand instead of the screen, takes no
# key as a command, and shows the screen again as soon as it is large enough.
# Esc there leaves with the book written; Ctrl-C without.
source "$(dirname "$0")/lib.sh"

dir=$(new_dir)
start_program "$dir" --size 79x50
wait_for_text "This one is 79x50."
has_text "Varnatek needs a terminal of at least 80x24." || fail "the notice does not name the size needed"
lacks_text "Player 1" || fail "the screen is drawn into a small terminal"
# m would switch to the multiplayer view; Down would move the cursor.
t send-keys -t "$target" m Down Enter x
t resize-window -t "$target" -x 100 -y 23
wait_for_text "This one is 100x23."
t resize-window -t "$target" -x 80 -y 50
wait_for_text "Player 1"
wait_for_no_text "This one is"
has_text "Player 1         Player 2         Player 3" || fail "a key reached the view while the notice was up"
t capture-pane -p -e -t "$target" | grep -E $'\e\\[93m ?1 INT' >/dev/null || fail "the cursor moved while the notice was up"
t resize-window -t "$target" -x 80 -y 23
wait_for_text "This one is 80x23."
t send-keys -t "$target" Escape
expect_exit 0
expect_store_file "$dir"
expect_terminal_restored

dir=$(new_dir)
start_program "$dir" --size 60x20
wait_for_text "This one is 60x20."
t send-keys -t "$target" C-c
expect_exit 130
expect_no_file "$dir/varnatek.dat"
expect_terminal_restored

pass
