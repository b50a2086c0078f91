# One program per book: a second program on a book that is open refuses with
# one line naming the first one's process id, status 2, and leaves the book
# alone; once the first has left, the book opens again, and nothing of the
# lock is left in the book directory.
source "$(dirname "$0")/lib.sh"

dir=$(new_dir)
start_on "$dir"
first=$(program_pid) || fail "no first program"

# The second program, in a window of its own in the same server.
second_program "$dir"
second_text | grep -F "[second exit 2]" >/dev/null || fail "the second program: $(second_text)"
second_text | grep -F "varnatek: the book is open in another program (process $first)" >/dev/null ||
  fail "the second program's line: $(second_text)"
[ -z "$(ls -A "$dir")" ] || fail "the second program wrote: $(ls -A "$dir")"

# The first goes on as before and saves.
type_time
t send-keys -t "$target" Escape
expect_exit 0
[ "$(ls -A "$dir" | tr '\n' ' ')" = "varnatek.dat varnatek.log " ] || fail "left in the book directory: $(ls -A "$dir")"

# A killed program's lock goes with it.
start_on "$dir"
kill_and_wait KILL "$(program_pid)"
start_on "$dir"
wait_for_text "1:23.45"
t send-keys -t "$target" Escape
expect_exit 0

pass
