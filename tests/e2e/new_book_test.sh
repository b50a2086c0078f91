# A book directory named on the command line that holds no book (neither
# varnatek.dat nor varnatek.jnl) is refused with one line and status 2, by the
# full-screen program and by every subcommand, and nothing is written there;
# --new starts the default book there, opens a book that is already there as
# usual, and never creates the directory.
source "$(dirname "$0")/lib.sh"
[ -n "$src" ] || fail "the source directory is needed for the sample game"

# In a terminal: the refusal, with the terminal never taken.
game=$(new_dir)
start_in "$game" "'$bin' . 2>'$work/err'; echo \"[exit \$?]\"; exec sleep 3600"
expect_exit 2
[ "$(cat "$work/err")" = "varnatek: no book in .; varnatek --new . starts one there" ] ||
  fail "unclear refusal: $(cat "$work/err")"
[ -z "$(ls -A "$game")" ] || fail "files appeared: $(ls -A "$game")"
expect_terminal_restored

# Every subcommand refuses it the same way, without a terminal.
for command in "" import export; do
  status=0
  (cd "$work" && "$bin" $command "$(basename "$game")" </dev/null >"$work/out" 2>"$work/err") || status=$?
  [ "$status" = 2 ] || fail "\"$command\" on a directory without a book exited with $status"
  [ "$(cat "$work/err")" = "varnatek: no book in $(basename "$game"); varnatek --new $(basename "$game") starts one there" ] ||
    fail "\"$command\": unclear refusal: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "\"$command\" wrote to stdout"
done
[ -z "$(ls -A "$game")" ] || fail "files appeared: $(ls -A "$game")"

# --new never creates the directory.
status=0
"$bin" --new "$work/missing" </dev/null 2>"$work/err" || status=$?
[ "$status" = 2 ] || fail "--new on a missing directory exited with $status"
[ "$(cat "$work/err")" = "varnatek: cannot use book directory \"$work/missing\": no such directory" ] ||
  fail "unclear message: $(cat "$work/err")"
[ ! -e "$work/missing" ] || fail "--new created the directory"

# --new starts the default book, and Esc saves it there.
fresh_server
start_in "$work" "'$bin' --new '$game'; echo \"[exit \$?]\"; exec sleep 3600"
wait_for_text "Player 1         Player 2         Player 3"
wait_for_program
t send-keys -t "$target" Escape
expect_exit 0
expect_size "$game/varnatek.dat" 39410

# --new on a book that is there opens it as usual.
cp -R "$src/examples/game" "$work/sample"
fresh_server
start_in "$work" "'$bin' --new sample/book; echo \"[exit \$?]\"; exec sleep 3600"
wait_for_text "Eero            Cosmin            Ayla"
wait_for_program
t send-keys -t "$target" C-c
expect_exit 130
cmp -s "$work/sample/book/varnatek.dat" "$src/examples/game/book/varnatek.dat" || fail "the sample book changed"

# A journal alone (a first session that ended early) is a book: the program
# starts on it and offers to take it up.
journal_only=$(new_dir)
cp "$src/examples/game/book/varnatek.dat" "$journal_only/varnatek.jnl"
fresh_server
start_in "$work" "'$bin' '$journal_only'; echo \"[exit \$?]\"; exec sleep 3600"
wait_for_text "The last session on this book ended without saving."
wait_for_program
t send-keys -t "$target" C-c
expect_exit 130
[ -f "$journal_only/varnatek.jnl" ] || fail "the journal is gone"

pass
