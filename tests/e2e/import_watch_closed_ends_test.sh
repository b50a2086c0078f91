# Where standard output's reader is gone, or the standard descriptors are
# closed. A reader gone is a failed write of standard output: a one-shot
# command ends with status 1 and the line naming standard output, never by
# SIGPIPE (141); the watch finishes the save and the publish under way, says
# that its reader is gone, and ends with 1. With standard output and error
# closed, the watch still watches (the descriptors it makes are above 2).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/import_lib.sh"
source "$(dirname "$0")/import_watch_lib.sh"
[ -n "$src" ] || fail "the source directory is needed for the sample game"

epipe_line="varnatek: cannot write standard output: Broken pipe"
# entry_for BOOK_DIR LEVEL NAME OLD NEW: the history holds the import's entry.
entry_for() { grep -qF $'\t'"$2"$'\t'"$3"$'\t'"$4"$'\t'"$5"$'\timport' "$1/varnatek.log"; }

# A pipe whose reader has already left, on descriptor 9: as `| true` where
# true is gone before the first write, whatever the machine's speed.
gone_reader() {
  rm -f "$work/fifo"
  mkfifo "$work/fifo"
  exec 8<>"$work/fifo" 9>"$work/fifo" 8<&-
}

# One-shot commands into a gone reader.
book=$(sample once)
history_book=$(sample long)
# A history longer than a pipe holds, for `| true` and `| head -1` as typed.
awk 'BEGIN { for (i = 0; i < 4000; i++)
  printf "2026-12-01T10:00:00+00:00\t1 INT\tAyla\t1:%02d.00\t1:%02d.00\timport\n", 30 + i % 20, 10 + i % 20 }' \
  >>"$history_book/varnatek.log"
while read -r name args; do
  gone_reader
  got=0
  (cd "$work" && exec "$bin" $args >&9 2>"$work/err") || got=$?
  exec 9>&-
  [ "$got" = 1 ] || fail "$name into a gone reader: status $got: $(cat "$work/err")"
  [ "$(cat "$work/err")" = "$epipe_line" ] || fail "$name into a gone reader said: $(cat "$work/err")"
done <<'CASES'
import import once/book
export export once/book
history history once/book
CASES
entry_for "$book" "1 INT" Borek DNF 1:01.33 || fail "the import into a gone reader did not save the book"
for reader in true "head -1"; do
  statuses=$(cd "$work" && "$bin" history long/book 2>"$work/err" | $reader >/dev/null; echo "${PIPESTATUS[0]}")
  [ "$statuses" = 1 ] || fail "history | $reader: status $statuses"
  [ "$(cat "$work/err")" = "$epipe_line" ] || fail "history | $reader said: $(cat "$work/err")"
done

# The watch into a gone reader: its first import is saved and published,
# then it ends with 1 and says why.
book=$(sample gone)
gone_reader
got=0
(cd "$work" && exec "$bin" import --watch --publish gone-site gone/book </dev/null >&9 2>"$work/gone.err") || got=$?
exec 9>&-
[ "$got" = 1 ] || fail "the watch into a gone reader: status $got: $(cat "$work/gone.err")"
entry_for "$book" "1 INT" Borek DNF 1:01.33 || fail "the watch's import was not saved"
grep -qF "1:01.33" "$work/gone-site/level/01.html" || fail "the watch's import was not published"
[ "$(cat "$work/gone.err")" = "$epipe_line
varnatek: published 103 files in gone-site (103 changed)
varnatek: standard output's reader is gone; the watch ends" ] || fail "the watch said: $(cat "$work/gone.err")"

# The watch | head -1: head takes the first import's first line and goes;
# the next run is saved and published, and the watch ends with 1.
book=$(sample head)
stats=$work/head/stats.txt
mkfifo "$work/head.fifo"
head -n 1 <"$work/head.fifo" >"$work/head.out" &
reader=$!
(cd "$work" && exec "$bin" import --watch --publish head-site head/book </dev/null >"$work/head.fifo" 2>"$work/head.err") &
watch=$!
wait "$reader"
wait_for_watching head
grep -qE '^[0-9]{4}-' "$work/head.out" || fail "head did not get the first import's heading: $(cat "$work/head.out")"
run_text 1 | write_by_rename "$stats"
got=0
wait "$watch" || got=$?
[ "$got" = 1 ] || fail "the watch | head -1 after the next run: status $got: $(cat "$work/head.err")"
entry_for "$book" "1 INT" Ayla 59.06 58.89 || fail "the run after head left was not saved"
grep -qF "58.89" "$work/head-site/level/01.html" || fail "the run after head left was not published"
tail -n 3 "$work/head.err" | sed 's/ ([0-9]* changed)$//' >"$work/head.last"
[ "$(cat "$work/head.last")" = "$epipe_line
varnatek: published 103 files in head-site
varnatek: standard output's reader is gone; the watch ends" ] || fail "the watch | head -1 said: $(cat "$work/head.err")"

# Standard output and error closed: the watch waits for a change, imports
# the run, and ends by TERM with 0.
book=$(sample closed)
stats=$work/closed/stats.txt
(cd "$work" && exec "$bin" import --watch closed/book </dev/null >&- 2>&-) &
watch=$!
wait_until "the first import" entry_for "$book" "1 INT" Borek DNF 1:01.33
run_text 1 | write_by_rename "$stats"
wait_until "the run's import with the descriptors closed" entry_for "$book" "1 INT" Ayla 59.06 58.89
stop_watch TERM
pass
