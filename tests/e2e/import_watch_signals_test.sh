# varnatek import --watch ends on SIGTERM, SIGINT and SIGHUP with status 0:
# idle at once; in the middle of reading a statistics file at once, the book
# as it was; in the middle of the save once the save is done, the book the
# new one; while its publish waits for another that holds the site's folder,
# at once. Never a lock or a temporary file left: another import succeeds at
# once. An idle watch takes no processor time worth measuring.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/import_lib.sh"
source "$(dirname "$0")/import_watch_lib.sh"
[ -n "$src" ] || fail "the source directory is needed for the sample game"

# No temporary file of the program's own form left in the book directory.
no_temporary_files() {
  local left
  left=$(find "$1" -name '.*' | head -n 5)
  [ -z "$left" ] || fail "temporary files left: $left"
}
# The book is free: a plain import takes it at once.
expect_book_free() {
  run_import "$work/out" "$1"
  [ "$status" = 0 ] || fail "an import after the watch: status $status: $(cat "$work/err")"
}

# Idle, each signal.
for signal in TERM INT HUP; do
  book=$(sample "idle-$signal")
  start_watch "idle-$signal" "idle-$signal/book"
  wait_for_watching "idle-$signal"
  stop_watch "$signal"
  no_temporary_files "$book"
  expect_book_free "idle-$signal/book"
done

# Idle for 10 s: under 0.1 s of processor time (user and system, in clock
# ticks in /proc/PID/stat).
book=$(sample cpu)
start_watch cpu cpu/book
wait_for_watching cpu
ticks() { awk '{ print $14 + $15 }' "/proc/$watch/stat"; }
start_ticks=$(ticks)
sleep 10
used=$(($(ticks) - start_ticks))
hz=$(getconf CLK_TCK)
[ $((used * 10)) -lt "$hz" ] || fail "an idle watch used $used ticks (of $hz a second) in 10 s"
stop_watch TERM

# While the publish waits for the site's lock, which another holds: a wait
# for a lock is no publish under way.
if command -v flock >/dev/null; then
  book=$(sample locked)
  mkdir "$work/locked-site"
  # Held on a descriptor of the test's own, until it is closed.
  exec 7<"$work/locked-site"
  flock 7
  start_watch locked --publish locked-site locked/book
  wait_until "the publish to wait" grep -qsF "another publish is writing into locked-site; waiting" "$work/locked.err"
  stop_watch TERM
  exec 7<&-
  entry=$'\t1 INT\tBorek\tDNF\t1:01.33\timport'
  grep -qF "$entry" "$book/varnatek.log" || fail "the import before the publish was not saved"
  expect_book_free locked/book
else
  echo "SKIP: the held site lock needs flock(1)"
fi

# In the middle of an import: a statistics file of 2 GB (sparse, the sample's
# preamble first) keeps the first one reading, the lock held.
book=$(sample busy)
head -n 8 "$work/busy/stats.txt" >"$work/busy/big.txt"
truncate -s 2G "$work/busy/big.txt"
cp "$book/varnatek.dat" "$work/busy.dat"
start_watch busy --stats busy/big.txt busy/book
holds_lock() { awk -v pid="$watch" '$2 == "FLOCK" && $5 == pid { found = 1 } END { exit !found }' /proc/locks; }
wait_until "the watch to take the lock" holds_lock
stop_watch TERM
cmp -s "$book/varnatek.dat" "$work/busy.dat" || fail "the store file changed under a stopped import"
no_temporary_files "$book"
expect_book_free busy/book

# In the middle of the save: strace holds up the store file's rename into
# place, and the signal comes while its temporary file is there. The save
# is finished, then the watch ends with status 0.
if ! strace -f -qq -o /dev/null true 2>/dev/null; then
  skip "the signal during the save needs strace with ptrace here"
fi
book=$(sample saving)
# The leak checker of the sanitizer build cannot work under a tracer.
(cd "$work" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" exec strace -f -qq -o /dev/null \
  -e trace=rename,renameat,renameat2 -e inject=rename,renameat,renameat2:delay_enter=1500000 \
  "$bin" import --watch saving/book </dev/null >"$work/saving.out" 2>"$work/saving.err") &
tracer=$!
saving() { find "$book" -maxdepth 1 -name '.varnatek.dat*' | grep -q .; }
wait_until "the save's temporary store file" saving
kill -TERM "$(pgrep -P "$tracer" -x varnatek)"
got=0
wait "$tracer" || got=$?
[ "$got" = 0 ] || fail "SIGTERM during the save: status $got"
no_temporary_files "$book"
grep -qF $'1 INT\tBorek\tDNF\t1:01.33' "$work/saving.out" || fail "the save's changes were not printed"
"$bin" export --level 1 "$book" | grep -qF ",Borek,6133," || fail "the save was not finished"
grep -qF $'\t1 INT\tBorek\tDNF\t1:01.33\timport' "$book/varnatek.log" || fail "the save's history was not appended"
expect_book_free saving/book
echo PASS
