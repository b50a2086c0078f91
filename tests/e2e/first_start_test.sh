# A first start in an empty directory shows the default book in the player
# view; Esc writes the store file and leaves the last screen in view, with the
# terminal given back.
source "$(dirname "$0")/lib.sh"

dir=$(new_dir)
start_on "$dir"
wait_for_text "Player 1"
for text in "Player 2" "Player 3" " 1 INT         DNF" "Press 'H' for help"; do
  has_text "$text" || fail "\"$text\" is not shown"
done
# Colours: the cursor player's name in yellow, real bright colours on a
# 256-colour terminal, on black.
t capture-pane -p -e -t "$target" | grep -F $'\e[93mPlayer 1' >/dev/null || fail "Player 1 is not yellow"
expect_no_file "$dir/varnatek.dat"

t send-keys -t "$target" Escape
expect_exit 0
expect_store_file "$dir"
grep -aF "Player 100" "$dir/varnatek.dat" >/dev/null || fail "the default names are not in the store file"
expect_terminal_restored
# The last screen was printed again on the normal screen.
history_has_text "Player 1         Player 2         Player 3" || fail "the last screen did not stay"
history_has_text "Press 'H' for help" || fail "the last screen did not stay whole"

# The book comes back on the next start, where the user left it.
start_on "$dir"
wait_for_text "Player 1"
t send-keys -t "$target" Down Down M
wait_for_text "3 INT"
t send-keys -t "$target" Escape
expect_exit 0
start_program "$dir"
wait_for_text "3 INT"
wait_for_program
lacks_text "Player 2         Player 3" || fail "started in the player view, not where it was left"

pass
