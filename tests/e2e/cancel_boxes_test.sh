# Esc leaves every box (N, F, r, R, S, L, G) and the time entry: the command
# does nothing (no name, no file, no time, no level changed) and the program
# goes on; Esc there never ends it, and a control byte typed into a box rings
# the bell instead of being stored.
source "$(dirname "$0")/lib.sh"

dir=$(new_dir)
mkdir "$dir/save"
start_on "$dir"
type_time 12345 ""
t send-keys -t "$target" n Dagny Enter
wait_for_in_row 1 "Dagny"
t send-keys -t "$target" Escape
expect_exit 0
cp "$dir/varnatek.dat" "$work/book"

start_on "$dir"
keep_bytes
# KEY TEXT PROMPT: opens the box with KEY, types TEXT, leaves with Esc.
leave_box() {
  t send-keys -t "$target" "$1"
  wait_for_text "$3:"
  t send-keys -t "$target" "$2"
  wait_for_text "$3: $2"
  t send-keys -t "$target" Escape
  wait_for_no_text "$3:"
  program_running || fail "Esc in the $3 box ended the program"
}
leave_box n Ayla "Name"
leave_box F Play "Find Player"
leave_box r Dagny "Enter name to confirm"
leave_box R Dagny "Enter name to confirm"
leave_box S Dagny "Filename"
leave_box L Dagny "Filename"
wait_for_in_row 1 "Dagny"
has_text "1:23.45" || fail "a box's Esc removed the time"

t send-keys -t "$target" Enter 9 8
wait_for_in_row 4 "9:80:00"
t send-keys -t "$target" Escape
wait_for_in_row 4 "1:23.45"
program_running || fail "Esc in the time entry ended the program"

t send-keys -t "$target" n
wait_for_text "Name:"
t send-keys -t "$target" C-a C-i
rang_twice() { [ "$(bells)" -ge 2 ]; }
wait_until "the bell for each control byte" rang_twice
has_text "║ Name:                  ║" || fail "a control byte was stored"
t send-keys -t "$target" Escape
wait_for_no_text "Name:"

t send-keys -t "$target" m
wait_for_in_row 1 "1 INT"
has_text "Dagny" || fail "the ranking lost Dagny"
leave_box g 33 "Goto level"
wait_for_in_row 1 "1 INT"
t send-keys -t "$target" m
t send-keys -t "$target" Escape
expect_exit 0
cmp -s "$dir/varnatek.dat" "$work/book" || fail "leaving the boxes changed the book"
[ -z "$(ls -A "$dir/save")" ] || fail "leaving the boxes wrote $(ls -A "$dir/save")"

pass
