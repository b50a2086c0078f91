# Resizing at any moment: a window on 80x24 resized to 80x50 (and 100x40)
# and back, while the Name box and then the time entry are open, shows after
# each resize what a fresh draw at that size shows (a twin that stayed at
# 80x24 with the same keys), and the box and the entry go on taking keys. The
# book both leave behind is the same, and the window's last screen stays in
# the shell's.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/window_lib.sh"

make_game "$work/small"
make_game "$work/twin"
start_program "$work/small/book" --size 80x24
start_twin "$work/twin/book" 80 24
wait_for_program
wait_until "the twin to start" twin_running

same_as_twin() { [ "$(pane_text)" = "$(twin_text)" ]; }
twin_has() { twin_text | grep -F -- "$1" >/dev/null; }
both_show() {
  wait_for_text "$1"
  wait_until "\"$1\" on the twin" twin_has "$1"
  if ! (wait_until "the screen of the twin" same_as_twin) 2>/dev/null; then
    diff <(twin_text) <(pane_text) >&2 || true
    fail "the screen after the resize is not the one a fresh draw gives"
  fi
}
resize() { t resize-window -t "$target" -x "$1" -y "$2"; }

key i
both_show "1:10.05"
# The cursor to level 31, well below the first window.
for ((k = 0; k < 30; k++)); do key Down; done
both_show "31 INT"

key n
both_show "Name:"
resize 80 50
wait_for_in_row 1 "P001"
wait_for_in_row 13 "Name:"
wait_for_in_row 50 "Varnatek V1.2I"
key Z
wait_for_in_row 13 "Name: Z"
resize 80 24
both_show "Name: Z"
key e d Enter
both_show "Zed"

key Enter
both_show "0:00:00"
key 1 2
both_show "1:20:00"
resize 80 50
wait_for_in_row 34 "1:20:00"
resize 100 40
wait_until "the window on 100x40" row_has 40 "Varnatek V1.2I"
wait_for_text "1:20:00"
wait_for_in_row 1 "Zed"
key 3
wait_for_text "1:23:00"
resize 80 24
both_show "1:23:00"
key 4 5
both_show "1:23.45"

key Escape
expect_exit 0
# What the window showed stays in the shell's screen.
history_has_text "Zed" || fail "the names row is not left in view"
history_has_text "1:23.45" || fail "the cursor row is not left in view"
history_has_text "Varnatek V1.2I" || fail "the title line is not left in view"
wait_until "the twin to end" twin_ended
cmp "$work/small/book/varnatek.dat" "$work/twin/book/varnatek.dat" || fail "the books differ"
pass
