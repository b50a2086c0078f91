# varnatek import refuses, with one line on standard error and status 2, and
# writes nothing: while a program or another import has the book open (named
# by its process), while a recovery journal waits, when the store file
# cannot be read, when the statistics file is missing, cannot be read or
# holds no level; --wait waits for the lock, and no longer than told. A save
# that fails (a file-size limit) names the file and why, status 1, the old
# store file untouched.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/import_lib.sh"
[ -n "$src" ] || fail "the source directory is needed for the sample game"

# expect_refusal NAME MESSAGE: the last run_import refused with MESSAGE and
# left the book directory of sample NAME as the snapshot in $before.
expect_refusal() {
  [ "$status" = 2 ] || fail "$1: exited with $status, expected 2: $(cat "$work/err")"
  [ "$(cat "$work/err")" = "varnatek: $2" ] || fail "$1: unclear message: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$1: wrote to stdout"
  [ "$(snapshot "$work/$1/book")" = "$before" ] || fail "$1: the book directory changed"
}

# The book open in the program.
book=$(sample open)
start_on "$book"
pid=$(program_pid)
before=$(snapshot "$book")
run_import "$work/out" open/book
expect_refusal open "the book is open in another program (process $pid)"
# --wait 1 waits a second, then refuses the same way.
started=$(date +%s%N)
run_import "$work/out" --wait 1 open/book
waited=$((($(date +%s%N) - started) / 1000000))
expect_refusal open "the book is open in another program (process $pid)"
[ "$waited" -ge 900 ] || fail "--wait 1 gave up after $waited ms"
# An import that waits goes on once the program has left.
(cd "$work" && exec "$bin" import --wait 20 open/book </dev/null >"$work/waited" 2>"$work/waited-err") &
waiter=$!
# It has met the lock and sleeps before trying again.
waiting_for_lock() { grep -q nanosleep "/proc/$waiter/wchan" 2>/dev/null; }
wait_until "the import to wait for the lock" waiting_for_lock
t send-keys -t "$target" Escape
expect_exit 0
wait "$waiter" || fail "the waiting import exited with $?: $(cat "$work/waited-err")"
grep -qF $'1 INT\tBorek\tDNF\t1:01.33' "$work/waited" || fail "the waiting import did not import"

# The book open in another import: one kept busy reading a statistics file of
# 2 GB (sparse, the sample's preamble first), holding the lock meanwhile.
busy=$(sample busy)
head -n 8 "$work/busy/stats.txt" >"$work/busy/big.txt"
truncate -s 2G "$work/busy/big.txt"
(cd "$work" && exec "$bin" import --stats busy/big.txt busy/book </dev/null >/dev/null 2>"$work/busy-err") &
first=$!
holds_lock() { awk -v pid="$first" '$2 == "FLOCK" && $5 == pid { found = 1 } END { exit !found }' /proc/locks; }
wait_until "the first import to take the lock" holds_lock
before=$(snapshot "$busy")
run_import "$work/out" busy/book
expect_refusal busy "the book is open in another program (process $first)"
# The first import has shown what it had to; reading the rest would only
# take time (minutes in the sanitizer builds).
kill "$first" 2>/dev/null || true
wait "$first" 2>/dev/null || true

# A recovery journal waiting beside the book.
journal=$(sample journal)
cp "$journal/varnatek.dat" "$journal/varnatek.jnl"
before=$(snapshot "$journal")
run_import "$work/out" journal/book
expect_refusal journal \
  "a recovery journal (varnatek.jnl) waits beside the book: start varnatek to take it up or drop it"

# A store file that cannot be read: the program's refusal, word for word.
unreadable=$(sample unreadable)
rm "$unreadable/varnatek.dat"
mkfifo "$unreadable/varnatek.dat"
before=$(snapshot "$unreadable")
run_import "$work/out" unreadable/book
expect_refusal unreadable "cannot read unreadable/book/varnatek.dat: a FIFO, not a regular file"
status=0
(cd "$work" && "$bin" export unreadable/book </dev/null >"$work/out" 2>"$work/err") || status=$?
expect_refusal unreadable "cannot read unreadable/book/varnatek.dat: a FIFO, not a regular file"

# Statistics files: missing (by default and by --stats), not a regular file,
# one with CR-only line ends (whose 79-character pieces would otherwise be
# read as headers and time lines out of place), and one without a header.
stats=$(sample stats)
mv "$work/stats/stats.txt" "$work/stats/cr.txt"
before=$(snapshot "$stats")
run_import "$work/out" stats/book
expect_refusal stats "cannot read stats/stats.txt: no such file"
run_import "$work/out" --stats nothere.txt stats/book
expect_refusal stats "cannot read nothere.txt: no such file"
run_import "$work/out" --stats stats stats/book
expect_refusal stats "cannot read stats: Is a directory"
tr -d '\n' <"$src/examples/game/stats.txt" >"$work/cr-only.txt"
run_import "$work/out" --stats cr-only.txt stats/book
expect_refusal stats "cannot import cr-only.txt: its lines do not end with LF or CR LF"
grep -v '^Level' "$src/examples/game/stats.txt" >"$work/no-level.txt"
run_import "$work/out" --stats no-level.txt stats/book
expect_refusal stats 'no level found in no-level.txt: no line after the first 8 begins with "Level"'

# A save that fails: a file-size limit below the store file's size. The old
# store file stays, status 1, one line naming the file and why.
full=$(sample full)
before=$(snapshot "$full")
status=0
(cd "$work" && ulimit -f 20 && "$bin" import full/book </dev/null >"$work/out" 2>"$work/err") || status=$?
[ "$status" = 1 ] || fail "the failed save exited with $status, expected 1: $(cat "$work/err")"
[ "$(cat "$work/err")" = "varnatek: cannot write full/book/varnatek.dat: File too large" ] ||
  fail "unclear message: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "the failed save printed changes"
cmp -s "$full/varnatek.dat" "$src/examples/game/book/varnatek.dat" || fail "the old store file was touched"
# The history's entries went into the pending file before the store file
# failed; they carry that store file's checksum, so the next start drops them.
[ "$(ls -A "$full" | tr '\n' ' ')" = "save varnatek.dat varnatek.log varnatek.log.pending " ] ||
  fail "files left: $(ls -A "$full")"
open_and_leave "$full"
[ ! -e "$full/varnatek.log.pending" ] || fail "the next start kept the failed import's pending entries"
cmp -s "$full/varnatek.log" "$src/examples/game/book/varnatek.log" || fail "the failed import reached the history"

pass
