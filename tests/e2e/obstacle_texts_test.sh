# One obstacle, one reason: what is in the way of a file (a FIFO, a
# symbolic link to nothing) is named in the same words whichever command
# meets it, the one that writes the file as the one that reads it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/import_lib.sh"
[ -n "$src" ] || fail "the source directory is needed for the sample game"

# run_in_work ARGS...: the program from $work; its status in $status, its
# one line on standard error in $line.
run_in_work() {
  status=0
  (cd "$work" && "$bin" "$@" </dev/null >/dev/null 2>"$work/err") || status=$?
  line=$(head -n 1 "$work/err")
}

# expect_reason WHAT STATUS LINE: the last run ended with STATUS and its first
# line on standard error was LINE.
expect_reason() {
  [ "$status" = "$2" ] || fail "$1: exited with $status, expected $2: $(cat "$work/err")"
  [ "$line" = "$3" ] || fail "$1: said \"$line\", expected \"$3\""
}

# name|how the obstacle is made in the book directory|its reason
while IFS='|' read -r name make reason; do
  book=$(sample "$name")
  rm "$book/varnatek.log"
  (cd "$book" && eval "$make")
  run_in_work history "$name/book"
  expect_reason "history, $name" 2 "varnatek: cannot read $name/book/varnatek.log: $reason"
  # The save stands; the history it could not append to is named the same way.
  run_in_work import "$name/book"
  expect_reason "import, $name" 1 "varnatek: cannot write $name/book/varnatek.log: $reason"
  cmp -s "$book/varnatek.dat" "$book/varnatek.bak" && fail "import, $name: the book was not saved"
done <<'CASES'
fifo|mkfifo varnatek.log|a FIFO, not a regular file
dangling|ln -s nowhere/at/all varnatek.log|a dangling symbolic link
CASES

# The site's folder as a link to nothing: the same words as for the book's
# files, and nothing made where the link leads.
book=$(sample site)
ln -s nowhere/at/all "$work/out"
run_in_work publish out site/book
expect_reason "publish into a link to nothing" 2 "varnatek: cannot publish into out: a dangling symbolic link"
[ ! -e "$work/nowhere" ] || fail "publish made the link's target"

pass
