#!/usr/bin/env bash
# A sync onto a full disk, at every step it can fill on (git's objects,
# index and refs, the merge's own files, the book's two files): status 1, one
# line saying what could not be written, a line of the book's files naming
# the file and "No space left on device"; the store file stays whole and the
# keeper's own change stays in it. Once there is room, the next sync brings
# the book in step with both keepers' changes, each entry in the history
# once. The disk is a tmpfs, in a mount namespace of the test's own.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sync_lib.sh"
need_git
need_mount_namespace

shared_keepers Ayla Borek
keeper_import "$work/a/book" "1 Ayla 1500"
sync_ok "$work/a/book"
# b's own change, not yet committed: the sync on the full disk commits it,
# fetches a's and merges the two.
keeper_import "$work/b/book" "2 Borek 2500"
cp -a "$work/remote.git" "$work/remote.before"
mkdir "$work/disk" "$work/r"

# In the namespace: for each number of free pages from none up, a copy of
# b's clone on the disk, the disk filled up to them and the sync; then the
# disk emptied and the next sync; what each left goes to $work/r. The remote
# lies off the disk and is put back as it was before each round, until a
# sync on the full disk succeeds.
cat >"$work/inside.sh" <<INSIDE
mount -t tmpfs -o size=4m varnatek-test "$work/disk" || exit 99
cd "$work/disk"
for pages in \$(seq 0 200); do
  rm -rf b filler "$work/remote.git"
  cp -a "$work/remote.before" "$work/remote.git"
  cp -a "$work/b" b
  dd if=/dev/zero of=filler bs=4k 2>/dev/null
  truncate -s -\$((pages * 4096)) filler
  '$bin' sync b/book </dev/null >/dev/null 2>"$work/r/\$pages.err"
  echo \$? >"$work/r/\$pages.status"
  stat -c %s b/book/varnatek.dat >"$work/r/\$pages.size"
  '$bin' merge --textconv b/book/varnatek.dat >"$work/r/\$pages.text" 2>&1
  rm filler
  '$bin' sync b/book </dev/null >/dev/null 2>"$work/r/\$pages.after-err"
  echo \$? >"$work/r/\$pages.after-status"
  '$bin' merge --textconv b/book/varnatek.dat >"$work/r/\$pages.after-text" 2>&1
  cp b/book/varnatek.log "$work/r/\$pages.after-log"
  [ "\$(cat "$work/r/\$pages.status")" != 0 ] || break
done
INSIDE
$as_root sh "$work/inside.sh" >"$work/out" 2>&1 || fail "the namespace's script: $(cat "$work/out")"

ayla=$'Ayla\t1 INT\t15.00' borek=$'Borek\t2 INT\t25.00'
store_failed=0 git_failed=0 synced=0
for status_file in "$work"/r/*.after-status; do
  pages=$(basename "$status_file" .after-status)
  r=$work/r/$pages
  status=$(cat "$r.status")
  case $status in
    0) synced=1 ;;
    1)
      [ "$(wc -l <"$r.err")" = 1 ] && grep -q '^varnatek: cannot ' "$r.err" ||
        fail "$pages pages free: not one line of what could not be written: $(cat "$r.err")"
      if grep -qE 'cannot write [^:]*/varnatek\.(dat|log): ' "$r.err"; then
        grep -qE 'varnatek\.(dat|log): No space left on device$' "$r.err" ||
          fail "$pages pages free: the book's file without the full disk: $(cat "$r.err")"
        store_failed=1
      fi
      grep -q 'cannot add the book to git\|cannot commit the book' "$r.err" && git_failed=1
      ;;
    *) fail "$pages pages free: status $status, expected 1 for a full disk: $(cat "$r.err")" ;;
  esac
  [ "$(cat "$r.size")" = "$store_file_bytes" ] || fail "$pages pages free: the store file is $(cat "$r.size") bytes"
  grep -qxF "$borek" "$r.text" || fail "$pages pages free: b's own change is lost: $(cat "$r.text")"
  [ "$(cat "$r.after-status")" = 0 ] || fail "$pages pages free: the sync with room: status $(cat "$r.after-status"): $(cat "$r.after-err")"
  grep -qxF "$ayla" "$r.after-text" && grep -qxF "$borek" "$r.after-text" ||
    fail "$pages pages free: the sync with room did not bring both changes: $(cat "$r.after-text")"
  [ "$(grep -c $'\tAyla\tDNF\t15.00\t' "$r.after-log")" = 1 ] && [ "$(grep -c $'\tBorek\tDNF\t25.00\t' "$r.after-log")" = 1 ] ||
    fail "$pages pages free: the history does not hold each entry once: $(cat "$r.after-log")"
done
[ "$git_failed" = 1 ] || fail "no round filled the disk under git's commit"
[ "$store_failed" = 1 ] || fail "no round filled the disk under the book's files"
[ "$synced" = 1 ] || fail "no round had room enough for the sync: $(cat "$work/out")"

pass
