# A run is imported whole or not at all, also where the watch could not read
# it when it settled: once the book's lock is free again, after the
# full-screen program was left or after another watch's import, the
# statistics file must again have been still before it is read. A run that
# the game writes in pieces while the book is held comes in one block, never
# as the levels written so far and the rest later. While the program keeps
# the book open, the watch says so once however long it waits.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/import_lib.sh"
source "$(dirname "$0")/import_watch_lib.sh"
[ -n "$src" ] || fail "the source directory is needed for the sample game"

# run_full K: run_text K with Ayla's level 54 too at 48.(90-K), at the far
# end of the file.
run_full() { run_text "$1" | sed "s/00:49:24    Ayla/00:48:$(printf %02d $((90 - $1)))    Ayla/"; }
# The changes of run K, as the watch prints them.
changes_of() {
  local h
  h=$(printf %02d $((90 - $1)))
  printf '%s\n' $'1 INT\tAyla\t[^\t]*\t58.'"$h" $'2 INT\tBorek\t[^\t]*\t1:40.'"$h" $'54 INT\tAyla\t[^\t]*\t48.'"$h"
}
# in_one_block K OUT...: the watch's blocks (a heading, then its changes)
# in the outputs given hold one with every change of run K.
in_one_block() {
  local k=$1 blocks
  shift
  blocks=$(awk '!/\t/ { if (b != "") print b; b = ""; next } { b = b "|" $0 } END { if (b != "") print b }' "$@")
  while read -r change; do blocks=$(grep -E -- "$change" <<<"$blocks") || return 1; done < <(changes_of "$k")
  [ "$(wc -l <<<"$blocks")" = 1 ]
}
# write_in_pieces FILE PAUSE BYTES < TEXT: as a game that truncates its file
# and writes it BYTES at a time, PAUSE seconds apart, each piece but the
# last ending inside a line.
write_in_pieces() {
  local file=$1 pause=$2 bytes=$3 text pos=0 next
  text=$(cat)
  : >"$file"
  while [ "$pos" -lt "${#text}" ]; do
    next=$((pos + bytes))
    while [ "$next" -lt "${#text}" ] && [ "${text:next-1:1}" = $'\n' ]; do next=$((next + 1)); done
    printf '%s' "${text:pos:next-pos}" >>"$file"
    pos=$next
    [ "$pos" -ge "${#text}" ] || sleep "$pause"
  done
  printf '\n' >>"$file"
}
# printed LEVEL NAME OLD NEW OUT...: one of the outputs holds the change,
# which the watch prints after the save.
printed() {
  local change=$1$'\t'$2$'\t'$3$'\t'$4
  shift 4
  cat "$@" | grep -qxF -- "$change"
}
# The file's size is within MIN and MAX bytes.
size_within() {
  local size
  size=$(stat -c %s "$1")
  [ "$size" -ge "$2" ] && [ "$size" -le "$3" ]
}

# The program holds the book; one run lands and is waited on; the game then
# writes the next in pieces over about 4 s, and the program is left in the
# middle of it.
book=$(sample held)
stats=$work/held/stats.txt
start_watch held held/book
wait_for_watching held
start_on "$book"
pid=$(program_pid)
lines_before=$(wc -l <"$work/held.out")
run_full 1 | write_by_rename "$stats"
told="the book is open in another program (process $pid); the import waits until it is closed"
wait_until "the watch to tell of the program" grep -qF -- "$told" "$work/held.err"
# Many retries of the lock later, the line still stands once.
sleep 3
[ "$(grep -cF "open in another program" "$work/held.err")" = 1 ] ||
  fail "the wait told more than once: $(cat "$work/held.err")"
run_full 2 | write_in_pieces "$stats" 0.2 400 &
writer=$!
wait_until "the game's third piece" size_within "$stats" 1200 6000
size_at_left=$(stat -c %s "$stats")
t send-keys -t "$target" Escape
expect_exit 0
wait "$writer"
[ "$size_at_left" -lt 7000 ] || fail "the program was left after the run was whole ($size_at_left bytes)"
wait_until "the run's last level" printed "54 INT" Ayla 49.24 48.88 "$work/held.out"
tail -n +"$((lines_before + 1))" "$work/held.out" >"$work/held.runs"
in_one_block 2 "$work/held.runs" || fail "the run was not imported in one block: $(cat "$work/held.runs")"
[ "$(grep -cv $'\t' "$work/held.runs")" = 1 ] || fail "more than one import after Esc: $(cat "$work/held.runs")"
grep -v -e "open in another program" -e "for changes" "$work/held.err" &&
  fail "the watch told more: $(cat "$work/held.err")"
stop_watch TERM

# Two watches on one book: each run written in pieces right after the last
# one was imported, while the watch that lost the race for the lock is
# about to try it again.
book=$(sample two)
stats=$work/two/stats.txt
start_watch first two/book
first=$watch
wait_for_watching first
start_watch second two/book
second=$watch
wait_for_watching second
for k in $(seq 6); do
  run_full "$k" | write_in_pieces "$stats" 0.4 2500
  h=$(printf %02d $((90 - k)))
  wait_until "run $k's last level" printed "54 INT" Ayla "$([ "$k" = 1 ] && echo 49.24 || echo "48.$((91 - k))")" \
    "48.$h" "$work/first.out" "$work/second.out"
done
for k in $(seq 6); do
  in_one_block "$k" "$work/first.out" "$work/second.out" ||
    fail "run $k was split between imports: $(cat "$work/first.out" "$work/second.out")"
done
dups=$(cut -f 2- "$book/varnatek.log" | sort | uniq -d)
[ -z "$dups" ] || fail "history entries twice: $dups"
watch=$first
stop_watch TERM
watch=$second
stop_watch TERM
pass
