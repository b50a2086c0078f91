# Shared by the import tests: copies of the sample game, the program's own
# import in tmux (start, I, Esc) to compare with, and snapshots of a book
# directory. Sourced after lib.sh.

# The listing (times to the nanosecond) and the bytes of a book directory.
snapshot() { (cd "$1" && ls -lA --time-style=+%s.%N && find . -type f -exec md5sum {} + | sort); }

# import_by_keys BOOK_DIR WAIT_TEXT: the full-screen program on the book,
# I, then Esc once WAIT_TEXT shows the import's result.
import_by_keys() {
  start_program "$1"
  wait_for_program
  t send-keys -t "$target" i
  wait_for_text "$2"
  t send-keys -t "$target" Escape
  expect_exit 0
}

# run_import OUT ARGS...: varnatek import from $work, standard input not a
# terminal; its status in $status, standard error in $work/err.
run_import() {
  local out=$1
  shift
  status=0
  (cd "$work" && "$bin" import "$@" </dev/null >"$out" 2>"$work/err") || status=$?
}
