# A book directory named on the command line that holds no book (neither
# varnatek.dat nor varnatek.jnl) is refused with one line and status 2, by the
# full-screen program and by every subcommand, and nothing is written there;
# the line says where the book may be instead. --new starts a new book there,
# making the directory, its parents and save/ where they are missing: the
# default book with its record rows 1 and 2 named "World record" and "Local
# record" and without times. It opens a book that is already there as usual. A journal alone is a book
# for the program, and every subcommand refuses it.
source "$(dirname "$0")/lib.sh"
[ -n "$src" ] || fail "the source directory is needed for the sample game"

# In a terminal: the refusal, with the terminal never taken.
game=$(new_dir)
start_program "$game" --args ". 2>'$work/err'"
expect_exit 2
[ "$(cat "$work/err")" = "varnatek: no book in .; varnatek --new . starts one there" ] ||
  fail "unclear refusal: $(cat "$work/err")"
[ -z "$(ls -A "$game")" ] || fail "files appeared: $(ls -A "$game")"
expect_terminal_restored

# Every subcommand refuses it the same way, without a terminal.
# every_command_refuses DIR MESSAGE: the program and each subcommand on DIR
# (typed relative to $work) exit 2 with MESSAGE alone, and write nothing.
every_command_refuses() {
  local dir=$1 message=$2 command status
  for command in "" import export history "publish $work/site"; do
    status=0
    # shellcheck disable=SC2086
    (cd "$work" && "$bin" $command "$dir" </dev/null >"$work/out" 2>"$work/err") || status=$?
    [ "$status" = 2 ] || fail "\"$command\" on $dir exited with $status"
    [ "$(cat "$work/err")" = "varnatek: $message" ] || fail "\"$command\" on $dir: unclear refusal: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "\"$command\" on $dir wrote to stdout"
  done
  [ ! -e "$work/site" ] || fail "publish made its site folder beside a refused book"
}
name=$(basename "$game")
every_command_refuses "$name" "no book in $name; varnatek --new $name starts one there"
[ -z "$(ls -A "$game")" ] || fail "files appeared: $(ls -A "$game")"

# Pointed at the game's directory: the book inside it is named, and where
# there is none the line says where a book lives, offering no --new.
mkdir -p "$work/g1/book" "$work/g2"
cp "$src/examples/game/stats.txt" "$work/g1/stats.txt"
cp "$src/examples/game/stats.txt" "$work/g2/stats.txt"
cp "$src/examples/game/book/varnatek.dat" "$work/g1/book/varnatek.dat"
every_command_refuses g1 "no book in g1; g1/book holds one"
every_command_refuses g2 "no book in g2; it holds the game's stats.txt: the book lives in a directory inside the game's directory"
[ "$(ls -A "$work/g2")" = stats.txt ] || fail "files appeared in g2: $(ls -A "$work/g2")"

# --new on a directory that is not there, without a terminal: refused before
# anything is made.
status=0
"$bin" --new "$work/missing/book" </dev/null 2>"$work/err" || status=$?
[ "$status" = 2 ] || fail "--new without a terminal exited with $status"
[ "$(cat "$work/err")" = "varnatek: standard input is not a terminal" ] ||
  fail "unclear message: $(cat "$work/err")"
[ ! -e "$work/missing" ] || fail "--new made a directory for a program that did not start"

# --new makes the directory, its parents and save/ with the user's umask, and
# starts the new book, the record rows first; S then keeps a player file at
# once.
start_on "$work" --prefix "umask 027;" --args "--new missing/game/book"
wait_for_row 1 "World record     Local record       Player 3"
row_is 2 "(1)              (2)              (3)" || fail "not rows 1 to 3: $(pane_row 2)"
row_is 4 "1 INT         DNF              DNF              DNF          --          -110%" ||
  fail "a new book's first level is not empty: $(pane_row 4)"
for made in missing missing/game missing/game/book missing/game/book/save; do
  [ -d "$work/$made" ] || fail "--new did not make $made"
  [ "$(stat -c %a "$work/$made")" = 750 ] || fail "$made has mode $(stat -c %a "$work/$made"), not 750 of umask 027"
done
answer_box s Filename keep
wait_until "save/keep.tim" test -e "$work/missing/game/book/save/keep.tim"
t send-keys -t "$target" Escape
expect_exit 0
expect_store_file "$work/missing/game/book"

# --new starts the new book, and Esc saves it there: the two names, the
# default names after them, and not a time (the export lists every row).
start_on "$work" --args "--new '$game'"
wait_for_text "World record     Local record       Player 3"
t send-keys -t "$target" Escape
expect_exit 0
expect_store_file "$game"
"$bin" export --all "$game" >"$work/new.csv" || fail "varnatek export --all: status $?"
awk -F, 'NR > 1 { print $2 }' "$work/new.csv" >"$work/names"
{ printf '%s\n' "World record" "Local record"; seq -f "Player %g" 3 100; } | cmp -s - "$work/names" ||
  fail "a new book's names are not as made: $(head -n 4 "$work/names" | tr '\n' '|')"
awk -F, 'NR > 1 { for (i = 3; i <= 92; i++) if ($i != "") { print; exit } }' "$work/new.csv" | grep -q . &&
  fail "a new book holds a time"

# --new on a book that is there opens it as usual.
sample sample >/dev/null
start_on "$work" --args "--new sample/book"
wait_for_text "Eero            Cosmin            Ayla"
t send-keys -t "$target" C-c
expect_exit 130
cmp -s "$work/sample/book/varnatek.dat" "$src/examples/game/book/varnatek.dat" || fail "the sample book changed"

# A journal alone (a first session that ended early) is a book: the program
# starts on it and offers to take it up.
journal_only=$(new_dir)
cp "$src/examples/game/book/varnatek.dat" "$journal_only/varnatek.jnl"
start_program "$work" --args "'$journal_only'"
wait_for_text "The last session on this book ended without saving."
wait_for_program
t send-keys -t "$target" C-c
expect_exit 130
[ -f "$journal_only/varnatek.jnl" ] || fail "the journal is gone"
# Every subcommand refuses it, and writes nothing.
for command in import export history "publish $work/site"; do
  status=0
  # shellcheck disable=SC2086
  "$bin" $command "$journal_only" </dev/null >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 2 ] || fail "\"$command\" on a journal alone exited with $status"
  [ "$(cat "$work/err")" = "varnatek: no book saved in $journal_only yet: start varnatek to take up its recovery journal or drop it" ] ||
    fail "\"$command\" on a journal alone: unclear refusal: $(cat "$work/err")"
done
[ ! -e "$work/site" ] || fail "publish made its site folder for a journal alone"
[ "$(ls -A "$journal_only")" = varnatek.jnl ] || fail "files appeared beside the journal: $(ls -A "$journal_only")"

pass
