# The help page closes on any key and shows the view again; Esc closing it
# ends the program as Esc in the view does, with the book written. X in the
# multiplayer view writes the ranking of the level on screen as its level list,
# on a level and on the totals.
source "$(dirname "$0")/lib.sh"

dir=$(new_dir)
start_on "$dir"
wait_for_text "Player 1"

# Player 2 (right of the cursor) and Player 1 get times on level 1; in the
# ranking Player 2 leads.
t send-keys -t "$target" Right Enter 0 1 2 0 0 Left Enter 0 1 4 4 2
wait_for_in_row 4 "1 INT         14.42            12.00"
t send-keys -t "$target" M
wait_for_row 1 "Player 2            12.00    1 INT"
t send-keys -t "$target" x
wait_until "the level list" test -f "$dir/ 0lvl.txt"
list=$(tr -d '\r' <"$dir/ 0lvl.txt")
[ "$(sed -n 1p <<<"$list")" = "Level 0" ] || fail "level list header: $(sed -n 1p <<<"$list")"
[ "$(sed -n 3p <<<"$list")" = "        Player 2       12.00" ] || fail "level list line 3: $(sed -n 3p <<<"$list")"
[ "$(sed -n 4p <<<"$list")" = "        Player 1       14.42" ] || fail "level list line 4: $(sed -n 4p <<<"$list")"
[ "$(sed -n 5p <<<"$list")" = "        Player 3          DNF  " ] || fail "level list line 5: $(sed -n 5p <<<"$list")"
[ "$(wc -l <<<"$list")" = 102 ] || fail "the level list has $(wc -l <<<"$list") lines"

# A letter and an arrow key each close the help page and do nothing else.
for key in q Up; do
  t send-keys -t "$target" h
  wait_for_text "ESC: Exit program"
  t send-keys -t "$target" "$key"
  wait_for_row 1 "Player 2            12.00    1 INT"
  program_running || fail "the program ended on $key at the help page"
done
expect_no_file "$dir/varnatek.dat"

# On the internal totals the list holds the totals the view shows, each
# missing level counting ten minutes.
t send-keys -t "$target" t
wait_for_in_row 1 "Player 2       8:50:12.00    INT"
t send-keys -t "$target" x
wait_until "the totals' level list" test -f "$dir/90lvl.txt"
list=$(tr -d '\r' <"$dir/90lvl.txt")
[ "$(sed -n 1p <<<"$list")" = "Level 90" ] || fail "totals list header: $(sed -n 1p <<<"$list")"
[ "$(sed -n 3p <<<"$list")" = "        Player 2     8:50:12.00" ] || fail "totals list line 3: $(sed -n 3p <<<"$list")"
[ "$(sed -n 4p <<<"$list")" = "        Player 1     8:50:14.42" ] || fail "totals list line 4: $(sed -n 4p <<<"$list")"
[ "$(sed -n 5p <<<"$list")" = "        Player 3          DNF  " ] || fail "totals list line 5: $(sed -n 5p <<<"$list")"
[ "$(wc -l <<<"$list")" = 102 ] || fail "the totals list has $(wc -l <<<"$list") lines"

# Esc at the help page leaves, and the book is written.
t send-keys -t "$target" h
wait_for_text "ESC: Exit program"
t send-keys -t "$target" Escape
expect_exit 0
expect_store_file "$dir"
pass
