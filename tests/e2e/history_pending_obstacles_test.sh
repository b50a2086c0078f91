# A save whose pending file cannot be made loses no entry: with a directory,
# a FIFO, a link to nothing or a file the user cannot read under the pending
# file's name, varnatek import (and I then Esc) saves the book, appends its
# entries to varnatek.log directly, leaves the obstacle as it was and names
# it (status 1). Where the history cannot be written either, the entries
# come out on standard error in the history's own form.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/history_lib.sh"

# import_book: varnatek import on $book; its status in $status, its changed
# times in $work/out, standard error in $work/err.
import_book() {
  status=0
  "$bin" import "$book" </dev/null >"$work/out" 2>"$work/err" || status=$?
}

# expect_entries_appended: one import entry for each changed time printed.
expect_entries_appended() {
  local changed
  changed=$(wc -l <"$work/out")
  [ "$changed" -gt 100 ] || fail "the import changed only $changed times"
  [ "$(tail -n +$((before + 1)) "$book/varnatek.log" | grep -c $'\timport$')" = "$changed" ] ||
    fail "$(($(wc -l <"$book/varnatek.log") - before)) entries appended for $changed changes"
  [ "$(tail -n +$((before + 1)) "$book/varnatek.log" | cut -f2-5 | sort)" = "$(sort "$work/out")" ] ||
    fail "the entries are not the changes"
}

for obstacle in directory fifo dangling; do
  new_game
  case $obstacle in
    directory) mkdir "$book/varnatek.log.pending" ;;
    fifo) mkfifo "$book/varnatek.log.pending" ;;
    dangling) ln -s "$work/nowhere/pending" "$book/varnatek.log.pending" ;;
  esac
  import_book
  [ "$status" = 1 ] || fail "$obstacle: status $status: $(cat "$work/err")"
  grep -F "varnatek: cannot write $book/varnatek.log.pending: " "$work/err" >/dev/null ||
    fail "$obstacle: the pending file's failure is not named: $(cat "$work/err")"
  expect_entries_appended
  case $obstacle in
    directory) [ -d "$book/varnatek.log.pending" ] || fail "the directory went" ;;
    fifo) [ -p "$book/varnatek.log.pending" ] || fail "the FIFO went" ;;
    dangling) [ -L "$book/varnatek.log.pending" ] && [ ! -e "$work/nowhere" ] || fail "the link was followed" ;;
  esac
  cmp -s "$book/varnatek.bak" "$src/examples/game/book/varnatek.dat" || fail "$obstacle: no backup"
done

# Neither the pending file nor the history: the book is saved, and the
# entries follow the failures on standard error, in the history's form.
new_game
cp "$book/varnatek.log" "$work/log"
mkdir "$book/varnatek.log.pending"
rm "$book/varnatek.log"
mkdir "$book/varnatek.log"
import_book
[ "$status" = 1 ] || fail "status $status with neither writable"
grep -F "varnatek: cannot write $book/varnatek.log: " "$work/err" >/dev/null || fail "the history's failure is not named"
grep -F "neither varnatek.log nor varnatek.log.pending could take the history" "$work/err" >/dev/null ||
  fail "the entries are not announced: $(cat "$work/err")"
grep $'\timport$' "$work/err" | cut -f2-5 | sort >"$work/unwritten"
[ "$(cat "$work/unwritten")" = "$(sort "$work/out")" ] || fail "the entries on standard error are not the changes"
# They are the history's own lines: put in by hand, they read back.
rmdir "$book/varnatek.log"
{ cat "$work/log"; grep $'\timport$' "$work/err"; } >"$book/varnatek.log"
"$bin" history --format csv "$book" >"$work/csv" || fail "the history with the entries put back cannot be read"
[ "$(grep -c ',import' "$work/csv")" = "$(wc -l <"$work/out")" ] || fail "the entries put back are not read back"

# A pending file the user cannot read (root reads anything, so root runs the
# import as another user).
new_game
if ! normal_user; then
  echo "SKIP: an unreadable pending file needs setpriv when run as root" >&2
else
  if [ ${#as_user[@]} != 0 ]; then
    chmod 755 "$work" "$game"
    chown -R "$user_ids" "$game"
    user_bin=$(user_copy "$bin")
  fi
  echo "what an earlier save left" >"$book/varnatek.log.pending"
  chmod 000 "$book/varnatek.log.pending"
  status=0
  "${as_user[@]}" "${user_bin:-$bin}" import "$book" </dev/null >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 1 ] || fail "unreadable: status $status: $(cat "$work/err")"
  grep -F "varnatek.log.pending: Permission denied" "$work/err" >/dev/null || fail "the unreadable file is not named"
  expect_entries_appended
  [ "$(stat -c %a "$book/varnatek.log.pending")" = 0 ] || fail "the unreadable pending file was replaced"
fi

# I then Esc in the full-screen program: the same.
new_game
mkdir "$book/varnatek.log.pending"
session
t send-keys -t "$target" i
wait_for_text "Borek"
leave 1
history_has_text "varnatek: cannot write varnatek.log.pending: " || fail "the full-screen program names no failure"
[ "$(tail -n +$((before + 1)) "$book/varnatek.log" | grep -c $'\timport$')" -gt 100 ] ||
  fail "I and Esc appended no entries"
[ -d "$book/varnatek.log.pending" ] || fail "the directory went"

pass
