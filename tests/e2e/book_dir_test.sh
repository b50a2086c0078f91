# varnatek BOOK_DIR works on the book in BOOK_DIR: the book is read and
# written there and the import reads BOOK_DIR/../stats.txt, whatever the
# current directory holds, and the files named on stderr begin with BOOK_DIR
# as typed. A book directory that cannot be used ends the
# program with one line on stderr and status 2, nothing read or written.
source "$(dirname "$0")/lib.sh"
[ -n "$src" ] || fail "the source directory is needed for the sample game"

sample game >/dev/null
# The current directory is itself a book directory below a game directory
# whose statistics give Borek another time on level 1: what the program reads
# from there shows.
mkdir -p "$work/here/book/save"
sed 's/01:01:33    Borek/00:22:22    Borek/' "$src/examples/game/stats.txt" >"$work/here/stats.txt"
cmp -s "$work/here/stats.txt" "$src/examples/game/stats.txt" && fail "the decoy statistics are the sample's"

start_on "$work/here/book" --args ../../game/book
wait_for_text "Eero            Cosmin            Ayla"
t send-keys -t "$target" i
wait_for_text "Ayla            Borek            Cosmin"
wait_for_in_row 4 "59.06          1:01.33          1:06.78"
# M, X: the level list goes into the book directory too.
# A file that L cannot read is named at the end from where the program was
# started, the book directory as typed.
answer_box l Filename nope
t send-keys -t "$target" M
wait_for_text "1 INT"
t send-keys -t "$target" x Escape
expect_exit 0
history_has_text "varnatek: cannot read ../../game/book/save/nope.tim: no such file" ||
  fail "the unreadable player file is not named from the book directory as typed"
cmp -s "$work/game/book/varnatek.dat" "$src/examples/game/book/varnatek.dat" && fail "the book was not written in BOOK_DIR"
[ -f "$work/game/book/ 0lvl.txt" ] || fail "the level list is not in BOOK_DIR: $(ls -A "$work/game/book")"
[ -z "$(ls -A "$work/here/book/save")" ] && [ "$(ls -A "$work/here/book")" = save ] ||
  fail "files appeared in the current directory: $(ls -A "$work/here/book")"

# The next start in BOOK_DIR by itself finds the imported book.
start_program "$work/game/book"
wait_for_row 2 "2 Borek             1:01.33    +02.27"
t send-keys -t "$target" C-c
expect_exit 130

# A book directory that cannot be used, seen in a terminal: one line naming it
# and why, status 2, and nothing written in the current directory.
empty=$(new_dir)
start_program "$empty" --args "'$work/missing' 2>'$work/err'"
expect_exit 2
[ "$(cat "$work/err")" = "varnatek: cannot use book directory $work/missing: no such directory" ] ||
  fail "unclear message: $(cat "$work/err")"
[ -z "$(ls -A "$empty")" ] || fail "files appeared: $(ls -A "$empty")"
expect_terminal_restored

# The other reasons, without a terminal: the directory is looked at first.
touch "$work/a-file"
mkdir -m 0 "$work/closed"
normal_user || skip "a directory root may enter needs setpriv when run as root"
[ ${#as_user[@]} = 0 ] || bin=$(user_copy "$bin")
chmod 755 "$work"
ln -s "$work/nowhere" "$work/dangling"
for case in "a-file|not a directory" "closed|cannot enter it: Permission denied" "closed/inner|Permission denied" \
  "dangling|a dangling symbolic link"; do
  dir=$work/${case%%|*}
  status=0
  (cd "$empty" && "${as_user[@]}" "$bin" "$dir" </dev/null >"$work/out" 2>"$work/err") || status=$?
  [ "$status" = 2 ] || fail "\"$dir\" exited with $status, expected 2"
  [ "$(cat "$work/err")" = "varnatek: cannot use book directory $dir: ${case#*|}" ] ||
    fail "unclear message for \"$dir\": $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "\"$dir\" wrote to stdout"
done
[ -z "$(ls -A "$empty")" ] || fail "files appeared: $(ls -A "$empty")"
# --new does not make the directory a dangling link leads to.
status=0
(cd "$empty" && "$bin" --new "$work/dangling" </dev/null >"$work/out" 2>"$work/err") || status=$?
[ "$status" = 2 ] && [ "$(cat "$work/err")" = "varnatek: cannot use book directory $work/dangling: a dangling symbolic link" ] ||
  fail "--new on a dangling link: status $status: $(cat "$work/err")"
[ ! -e "$work/nowhere" ] || fail "--new made the dangling link's target"

# A book directory that can be entered and not read cannot be locked: the
# line names it.
mkdir "$work/unlisted"
cp "$src/examples/game/book/varnatek.dat" "$work/unlisted/"
chmod 311 "$work/unlisted"
status=0
(cd "$empty" && "${as_user[@]}" "$bin" import --stats "$src/examples/game/stats.txt" "$work/unlisted" </dev/null \
  >"$work/out" 2>"$work/err") || status=$?
[ "$status" = 2 ] && [ "$(cat "$work/err")" = "varnatek: cannot lock book directory $work/unlisted: Permission denied" ] ||
  fail "an unreadable book directory: status $status: $(cat "$work/err")"

pass
