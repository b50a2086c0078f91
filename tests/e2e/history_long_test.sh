# A history of any length is read as a stream: history and publish finish in
# bounded memory on a history far larger than the memory they may take, and
# a history that cannot be read is refused with status 2 and one line, never
# an abort.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/history_lib.sh"

# A sanitizer's build takes terabytes of address space at start: there the
# commands run without the cap, and their memory is not measured.
# Their reading is many times slower too, so there the histories are smaller:
# what they still show is that a long history is read whole and right.
limits=1
sparse=512M
entry_bytes=60000000
(ulimit -v 300000 && exec "$bin" --version) >/dev/null 2>&1 || {
  limits=0
  sparse=32M
  entry_bytes=6000000
  echo "SKIP: the memory limits, which this build cannot start under" >&2
}

# in_memory_limit KB COMMAND...: COMMAND with its address space capped
# (where the build can start so); its status in $status, standard output in
# $work/out, standard error in $work/err.
in_memory_limit() {
  local kb=$1
  shift
  status=0
  if [ $limits = 1 ]; then
    (ulimit -v "$kb" && exec "$@") >"$work/out" 2>"$work/err" || status=$?
  else
    "$@" >"$work/out" 2>"$work/err" || status=$?
  fi
}

# The sample's history, then half a gigabyte that holds no line end (a
# sparse file): more than the whole address space the commands get.
new_game
cp "$book/varnatek.log" "$work/log"
truncate -s "$sparse" "$book/varnatek.log"
for command in "history" "history --player Eero" "history --format json"; do
  in_memory_limit 300000 "$bin" $command "$book"
  [ "$status" = 0 ] || fail "$command: status $status: $(cat "$work/err")"
  [ "$(grep -c . "$work/out")" -ge 2 ] || fail "$command printed no entries"
done
in_memory_limit 300000 "$bin" publish "$work/site" "$book"
[ "$status" = 0 ] || fail "publish: status $status: $(cat "$work/err")"
[ -f "$work/site/index.html" ] || fail "publish made no site"

# Sixty megabytes of whole entries: the peak memory of history --player
# stays far below the file's size.
new_game
line=$(tail -n 1 "$book/varnatek.log")
{ cat "$book/varnatek.log"; awk -v line="$line" -v bytes="$entry_bytes" 'BEGIN { for (n = bytes / (length(line) + 1); n > 0; n--) print line }'; } >"$work/log60"
mv "$work/log60" "$book/varnatek.log"
name=$(cut -f3 <<<"$line")
if [ $limits = 1 ] && [ -x /usr/bin/time ]; then
  /usr/bin/time -f %M -o "$work/peak" "$bin" history --player "$name" "$book" >"$work/out" ||
    fail "history --player on 60 MB failed"
  [ "$(wc -l <"$work/out")" -gt 100000 ] || fail "history --player found $(wc -l <"$work/out") entries"
  [ "$(tail -n 1 "$work/peak")" -lt 65536 ] || fail "history --player took $(tail -n 1 "$work/peak") KB"
elif [ $limits = 1 ]; then
  echo "SKIP: the peak memory needs /usr/bin/time" >&2
fi
in_memory_limit 262144 "$bin" history --player "$name" "$book"
[ "$status" = 0 ] || fail "history --player in 256 MB of address space: status $status: $(cat "$work/err")"

# What cannot be read: one line, status 2, for history and publish alike.
new_game
rm "$book/varnatek.log"
mkdir "$book/varnatek.log"
for command in "history" "publish $work/site2"; do
  status=0
  "$bin" $command "$book" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 2 ] || fail "$command on a directory: status $status"
  [ "$(wc -l <"$work/err")" = 1 ] && grep -F "varnatek.log" "$work/err" >/dev/null || fail "$command: $(cat "$work/err")"
done
[ ! -e "$work/site2" ] || fail "publish made a site from an unreadable history"

pass
