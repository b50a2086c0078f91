# The command line: --help and --version (-h, -V) answer without a terminal;
# an unknown option or a second book directory, or standard input or output
# that is not a terminal, ends the program with status 2 before it reads or
# writes a file.
source "$(dirname "$0")/lib.sh"

for option in --help -h; do
  out=$("$bin" $option 2>"$work/err") || fail "$option exited with $?"
  for text in "Usage: varnatek [--new] [BOOK_DIR]" "varnatek import" "varnatek export" "varnatek.dat" "../stats.txt" "80x50" "must exist for S, L and X"; do
    grep -F -- "$text" <<<"$out" >/dev/null || fail "$option does not mention $text"
  done
  [ "$(tail -n 1 <<<"$out")" = "The keys, the files and the exit statuses: man varnatek" ] ||
    fail "$option does not end by pointing to the man page"
  [ ! -s "$work/err" ] || fail "$option wrote to stderr"
done

# Each subcommand's own help, without a terminal.
for command in import export; do
  out=$("$bin" $command --help </dev/null 2>"$work/err") || fail "$command --help exited with $?"
  grep -F "Usage: varnatek $command " <<<"$out" >/dev/null || fail "$command --help gives no usage"
  grep -F "Exit status:" <<<"$out" >/dev/null || fail "$command --help does not give the exit statuses"
  [ ! -s "$work/err" ] || fail "$command --help wrote to stderr"
done

# A book directory named like a subcommand is reached as ./import; the word
# alone is the subcommand, here on the current directory, which holds no book.
mkdir "$work/cwd" "$work/cwd/import"
book_tool blank "$work/cwd/import"
book_tool set "$work/cwd/import" name 1 Ayla
(cd "$work/cwd" && "$bin" export ./import </dev/null >"$work/out" 2>"$work/err") || fail "export ./import exited with $?: $(cat "$work/err")"
grep -q '^1,Ayla,' "$work/out" || fail "export ./import did not read the book in ./import: $(head -c 200 "$work/out")"
status=0
(cd "$work/cwd" && "$bin" import </dev/null >"$work/out" 2>"$work/err") || status=$?
[ "$status" = 2 ] && [ "$(cat "$work/err")" = 'varnatek: no book in .; ./import holds one' ] ||
  fail "import in a directory without a book: $status, $(cat "$work/err")"
[ "$(ls -A "$work/cwd")" = import ] || fail "files appeared: $(ls -A "$work/cwd")"

# The package's version, as the build has it, beside the program's title.
version=$(sed -n 's/^project(varnatek VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
for option in --version -V; do
  out=$("$bin" $option) || fail "$option exited with $?"
  [ "$out" = "varnatek $version (Varnatek V1.2I)" ] || fail "$option printed \"$out\""
done

for args in "--frobnicate" "-x" "--help --version" "-h -V" "one two" "-- one two" "import --level 4" \
  "export --level 91" "export a b"; do
  status=0
  # shellcheck disable=SC2086
  "$bin" $args >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 2 ] || fail "\"$args\" exited with $status, expected 2"
  [ ! -s "$work/out" ] || fail "\"$args\" wrote to stdout"
  [ "$(head -c 10 "$work/err")" = "varnatek: " ] || fail "\"$args\" does not begin with the program's name"
  grep -F "Usage: varnatek" "$work/err" >/dev/null || fail "\"$args\" gave no usage on stderr"
done

# Standard input not a terminal: one line on stderr, no store file.
dir=$(new_dir)
status=0
(cd "$dir" && "$bin" </dev/null >"$work/out" 2>"$work/err") || status=$?
[ "$status" = 2 ] || fail "stdin from /dev/null exited with $status, expected 2"
[ "$(wc -l <"$work/err")" = 1 ] || fail "expected one line on stderr, got: $(cat "$work/err")"
grep -F "standard input is not a terminal" "$work/err" >/dev/null || fail "unclear message: $(cat "$work/err")"
[ -z "$(ls -A "$dir")" ] || fail "files appeared: $(ls -A "$dir")"

# Standard output not a terminal, with a terminal on stdin.
start_program "$dir" --args ">'$work/captured'"
expect_exit 2
wait_for_text "standard output is not a terminal"
[ -z "$(ls -A "$dir")" ] || fail "files appeared: $(ls -A "$dir")"

# The statuses every command shares: a help or version that cannot be written
# is a failed write (1), named as standard output.
for args in "--help" "--version" "import --help" "export --help" "history --help" "publish --help"; do
  status=0
  # shellcheck disable=SC2086
  "$bin" $args >/dev/full 2>"$work/err" || status=$?
  [ "$status" = 1 ] || fail "\"$args\" into /dev/full exited with $status"
  [ "$(cat "$work/err")" = "varnatek: cannot write standard output: No space left on device" ] ||
    fail "\"$args\" into /dev/full: $(cat "$work/err")"
done

# An import whose book is saved but whose changes cannot be printed: 1, and
# the line names standard output, not the save.
sample full-out >/dev/null
status=0
"$bin" import "$work/full-out/book" </dev/null >/dev/full 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "import into /dev/full exited with $status"
[ "$(cat "$work/err")" = "varnatek: cannot write standard output: No space left on device" ] ||
  fail "import into /dev/full: $(cat "$work/err")"
[ -f "$work/full-out/book/varnatek.bak" ] && ! cmp -s "$work/full-out/book/varnatek.dat" "$src/examples/game/book/varnatek.dat" ||
  fail "import into /dev/full did not save the book"

# publish into an OUT_DIR that is not a directory: 2, the line naming it.
touch "$work/a-file"
status=0
"$bin" publish "$work/a-file" "$src/examples/game/book" 2>"$work/err" || status=$?
[ "$status" = 2 ] && [ "$(cat "$work/err")" = "varnatek: cannot publish into $work/a-file: Not a directory" ] ||
  fail "publish into a file: $status, $(cat "$work/err")"
[ ! -s "$work/a-file" ] || fail "publish wrote into the file"

# What the user typed reaches the terminal with its control bytes shown as
# escapes, each message on its one line.
status=0
"$bin" export --format $'\e]0;x\a\e[2J' </dev/null >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 2 ] || fail "a hostile --format exited with $status"
[ "$(head -n 1 "$work/err")" = 'varnatek: --format takes csv or json, not "\x1b]0;x\x07\x1b[2J"' ] ||
  fail "the escape sequence was not shown as text: $(head -n 1 "$work/err" | od -c | head -n 3)"
! grep -q $'\e' "$work/err" || fail "an escape byte reached standard error"
status=0
(cd "$work" && "$bin" history $'two\nlines' </dev/null >"$work/out" 2>"$work/err") || status=$?
[ "$status" = 2 ] && [ "$(cat "$work/err")" = 'varnatek: cannot use book directory two\x0alines: no such directory' ] ||
  fail "a directory name with a newline: $status, $(cat "$work/err")"

pass
