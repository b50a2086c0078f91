# The history through what goes wrong around a save: a session killed and
# taken up again, a save that fails and is tried again, a store file that is
# a symbolic link, a history cut short by a crash, a history that cannot be
# written, and a kill between the store file's replace and the append. Each
# time every entry arrives once.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/history_lib.sh"

# Eero's time on level 1, row 11 of the book, as the store file holds it.
stored_time() { book_tool get "$book" time 11 1; }
typed_time_stored() { [ "$(stored_time)" = 8345 ]; }

# Killed after the edit; the start offers the journal, R takes it up, Esc
# saves it: the entries come once, with the cause "session".
new_game
session
type_time
wait_for_journal "$book"
pid=$(program_pid)
kill_and_wait KILL "$pid"
expect_appended ''
start_program "$book"
wait_for_text "It changed 1 time."
t send-keys -t "$target" r
wait_for_text "Press 'H' for help"
leave
expect_appended '1 INT\tEero\tDNF\t1:23.45\tsession'
session
leave
expect_appended '1 INT\tEero\tDNF\t1:23.45\tsession'

# A save that fails logs nothing; the save tried again logs the entry once.
new_game
chmod a-w "$book/varnatek.dat"
session
type_time
t send-keys -t "$target" Escape
wait_for_text "The book could not be saved."
[ "$(appended)" = "" ] || fail "a failed save logged $(appended)"
chmod u+w "$book/varnatek.dat"
leave
expect_appended '1 INT\tEero\tDNF\t1:23.45\ttyped'

# A store file that is a symbolic link keeps its history in the book
# directory.
new_game
mv "$book/varnatek.dat" "$game/elsewhere.dat"
ln -s ../elsewhere.dat "$book/varnatek.dat"
session
type_time
leave
expect_appended '1 INT\tEero\tDNF\t1:23.45\ttyped'
[ -L "$book/varnatek.dat" ] || fail "the link was replaced"
[ -z "$(find "$game" -maxdepth 1 -name 'varnatek.log*')" ] || fail "a history beside the link's file"

# A history whose last line a crash cut short: the line is ended as cut
# short, never merged with the next entry, and skipped.
new_game
truncate -s -9 "$book/varnatek.log"
cut_line=$(tail -n 1 "$book/varnatek.log")
session
type_time
leave
[ "$(tail -n 2 "$book/varnatek.log" | head -n 1)" = "$cut_line"$'\t(cut short)' ] || fail "the cut line was not ended"
[ "$(tail -n 1 "$book/varnatek.log" | cut -f2-)" = $'1 INT\tEero\tDNF\t1:23.45\ttyped' ] || fail "the entry did not follow"

# A history that cannot be written (over the file-size limit, which the
# store file is under whether the shell counts it in blocks of 512 or 1024
# bytes): the book is
# saved all the same, one line at exit, status 1, and the entry comes with
# the next save, before that save's own.
new_game
printf '%120000s\n' '' >>"$book/varnatek.log"
before=$(wc -l <"$book/varnatek.log")
session "ulimit -f 100;"
type_time
leave 1
wait_for_text "varnatek: cannot write varnatek.log: File too large"
expect_one_error_line
typed_time_stored || fail "the book was not saved"
[ -f "$book/varnatek.log.pending" ] || fail "the entry is not pending"
[ "$(appended)" = "" ] || fail "the entry was appended over the limit"
session
t send-keys -t "$target" Down
type_time 23456 2:34.56
leave
expect_appended '1 INT\tEero\tDNF\t1:23.45\ttyped' '2 INT\tEero\tDNF\t2:34.56\ttyped'

# Killed between the store file's replace and the append: the open of the
# history for the append is held up (strace injects a delay into it; the
# start's own open, which notes where the history ends, goes first and is
# not held up), the program is killed
# there, and the next start appends the entry, once.
if ! strace -f -qq -o /dev/null true 2>/dev/null; then
  echo "SKIP: the kill between replace and append needs strace with ptrace here" >&2
  pass
  exit 0
fi
new_game
session "strace -f -qq -o /dev/null -P ./varnatek.log -e trace=openat -e inject=openat:delay_enter=20000000:when=2+"
type_time
t send-keys -t "$target" Escape
wait_until "the store file to be replaced" typed_time_stored
[ -f "$book/varnatek.log.pending" ] || fail "no pending file while the append waits"
pid=$(program_pid)
tracer=$(ps -o ppid= -p "$pid" | tr -d ' ')
# The program is killed while strace still holds it in the open: a process
# with SIGKILL pending runs none of its own code again, and the held open is
# dropped, so nothing can be appended in between. strace would keep the dead
# program until its delay ends: it goes next.
kill -9 "$pid"
kill -9 "$tracer"
wait_until "process $pid to end" process_gone "$pid"
[ "$(appended)" = "" ] || fail "appended before the kill"
session
leave
expect_appended '1 INT\tEero\tDNF\t1:23.45\ttyped'
session
leave
expect_appended '1 INT\tEero\tDNF\t1:23.45\ttyped'

pass
