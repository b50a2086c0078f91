# The README's own steps on a terminal of 80x24: the sample game, I, Right and
# M show the whole ranking of the first level, all five ranks in their order
# under the heading, as on 80x50.
source "$(dirname "$0")/lib.sh"
start_on "$(sample game)" --size 80x24
t send-keys -t "$target" i
wait_for_text "1:01.33"
t send-keys -t "$target" Right M
wait_for_in_row 1 "1 INT"
ranking=" 1 Ayla                59.06    1 INT
 2 Borek             1:01.33    +02.27
 3 Eero              1:04.74    +05.68
 4 Cosmin            1:06.78    +07.72
 5 Dagny             1:13.60    +14.54"
top_rows() { [ "$(pane_text | head -n 5 | sed 's/ *$//')" = "$ranking" ]; }
wait_until "the five ranks at the top" top_rows
shown=$(pane_text) || fail "the pane cannot be read"
! grep -F -e '▲' -e '▼' <<<"$shown" >/dev/null || fail "a mark beside a ranking that is shown whole"
t send-keys -t "$target" End
t send-keys -t "$target" Escape
expect_exit 0
pane_history | grep -F " 5 Dagny" >/dev/null || fail "End scrolled the ranking past its last row"
pass
