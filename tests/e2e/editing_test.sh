# A user types times by hand, sees them in the player view, goes with M to
# that level's ranking, finds and removes players, goes to a level by number
# and hides a player with the preset editor; Esc keeps it all in the book.
source "$(dirname "$0")/lib.sh"

dir=$(new_dir)
start_on "$dir"
wait_for_text "Player 1"

# Level 3 (the cursor two rows down) for Player 1: the entry shows each digit
# in the cursor cell, then the view shows the time in its own form, compared
# with itself (the cursor column is the reference column).
t send-keys -t "$target" Down Down Enter 1 2 3
wait_for_in_row 6 "3 INT       1:23:00            DNF              DNF          --"
t send-keys -t "$target" 4 5
wait_for_in_row 6 "3 INT       1:23.45            DNF              DNF         +00.00  100%"

# Player 2 gets a faster time on the same level; the comparison follows the
# cursor (column 1) against the reference (column 0).
t send-keys -t "$target" Right Enter 0 5 9 9 9
wait_for_in_row 6 "3 INT       1:23.45            59.99            DNF         -23.46  71%  -150%"

# M takes the cursor level to the ranking: Player 2 leads, Player 1 is second,
# and as the record rows 0 and 1 neither has a rank number.
t send-keys -t "$target" M
wait_for_row 1 "Player 2            59.99    3 INT"
wait_for_row 2 "Player 1          1:23.45    +23.46"
has_text "Player 3" && fail "a player without a time is listed"

# G goes to a level by number; 92 reaches the OLP totals, where nobody has one.
t send-keys -t "$target" g
wait_for_text "Goto level:"
t send-keys -t "$target" 9 2 Enter
wait_for_row 1 "OLP"
t send-keys -t "$target" t
wait_for_row 1 "Player 2       8:50:59.99    INT"

# The preset editor: hide Player 2 (row 1) in preset 0, back with Esc.
t send-keys -t "$target" a
wait_for_text "Player 1                     Show"
t send-keys -t "$target" Down Enter
wait_for_text "Player 2                     Hide"
t send-keys -t "$target" Escape
wait_for_row 1 "Player 1       8:51:23.45    INT"

# Back in the player view: F finds "Player 10" into the cursor column.
t send-keys -t "$target" m f
wait_for_text "Find Player:"
t send-keys -t "$target" "Player 10" Enter
wait_for_row 2 "(1)              (10)             (3)"

# R needs the exact name: "player 10" changes nothing, "Player 10" empties
# the row and its name; the number stays above the empty name.
t send-keys -t "$target" Enter 0 1 0 0 0
wait_for_in_row 6 "3 INT       1:23.45            10.00"
t send-keys -t "$target" R
wait_for_text "Enter name to confirm:"
t send-keys -t "$target" "player 10" Enter
wait_for_no_text "Enter name to confirm:"
wait_for_in_row 6 "3 INT       1:23.45            10.00"
t send-keys -t "$target" R
wait_for_text "Enter name to confirm:"
t send-keys -t "$target" "Player 10" Enter
wait_for_no_text "Enter name to confirm:"
wait_for_row 1 "Player 1                          Player 3"
wait_for_in_row 6 "3 INT       1:23.45            DNF"

t send-keys -t "$target" Escape
expect_exit 0
expect_store_file "$dir"
# Player 2's time 5999 stays at level 3.
[ "$(book_tool get "$dir" time 2 3)" = 5999 ] || fail "Player 2's time is not in the store file"
# Preset 0 hides the second row.
[ "$(book_tool get "$dir" shown 0 2)" = 0 ] || fail "the preset change is not in the store file"
pass
