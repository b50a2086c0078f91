# Publish onto a full disk. Over a site there already, with a few players
# added to the book: wherever the disk fills, no page links to one that is not
# there and no temporary file is left; where it fills among the files new to
# the site, the folder is left exactly as it was, its manifest included. Onto
# a new folder: the line names the file, status 1. Once there is room, the
# next publish completes the site, which then holds exactly what its
# manifest lists. The disk is a tmpfs, in a mount namespace of the test's own.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/site_lib.sh"

need_mount_namespace
mkdir "$work/book" "$work/smaller" "$work/disk"
site_tool full-book "$work/book" || fail "cannot write the full book"
site_tool full-book "$work/smaller" || fail "cannot write the full book"
for row in 95 96 97 98 99 100; do
  site_tool empty-row "$work/smaller" "$row" || fail "cannot empty row $row"
done
publish_site "$work/before" "$work/smaller" 2>"$work/err" || fail "the smaller site: $(cat "$work/err")"
site_links "$work/before" >"$work/faults" || fail "the smaller site: $(cat "$work/faults")"

# In the namespace: for each room left on the disk (in KB), the smaller site
# copied onto it, the disk filled up to that room, and the full book's
# publish over it; then a publish onto a new folder with the disk full, and
# one with room. Each status on a line of its own.
cat >"$work/inside.sh" <<INSIDE
mount -t tmpfs -o size=16m varnatek-test "$work/disk" || exit 99
cd "$work/disk"
for room in 8 64 400 700; do
  rm -rf out
  cp -a "$work/before" out || exit 99
  avail=\$(df -k --output=avail . | tail -n 1)
  dd if=/dev/zero of=filler bs=1k count=\$((avail - room)) 2>/dev/null
  '$bin' publish out "$work/book" </dev/null 2>"$work/err-\$room"
  echo "room \$room \$?"
  find out -name '*.vtk-tmp-*' | sed "s/^/left \$room /"
  rm -rf "$work/after-\$room"
  cp -a out "$work/after-\$room"
  rm filler
done
rm -rf out
dd if=/dev/zero of=filler bs=1k count=15900 2>/dev/null
'$bin' publish out "$work/book" </dev/null 2>"$work/err-full"
echo "full \$?"
[ ! -e out ] || echo "made out"
[ ! -e out ] || find out -name '*.vtk-tmp-*' | sed 's/^/left /'
rm filler
'$bin' publish out "$work/book" </dev/null 2>"$work/err-room"
echo "room \$?"
[ ! -e out ] || find out -name '*.vtk-tmp-*' | sed 's/^/left /'
rm -rf "$work/after-room"
cp -a out "$work/after-room"
INSIDE
$as_root sh "$work/inside.sh" >"$work/out" 2>&1 || fail "the namespace's script: $(cat "$work/out")"
! grep "^left " "$work/out" >/dev/null || fail "temporary files were left: $(grep '^left ' "$work/out")"

# Over the smaller site: the failure among the new pages took everything
# back; the one among the pages there already left every link whole.
among_new=0 among_old=0
for room in 8 64 400 700; do
  grep -x "room $room 1" "$work/out" >/dev/null || fail "with $room KB left: $(cat "$work/out")"
  failed=$(sed -n 's|^varnatek: cannot write out/\(.*\): No space left on device$|\1|p' "$work/err-$room")
  [ -n "$failed" ] && [ "$(wc -l <"$work/err-$room")" = 1 ] ||
    fail "with $room KB left, the publish said: $(cat "$work/err-$room")"
  site_links "$work/after-$room" >"$work/faults" || fail "with $room KB left, $failed failed: $(cat "$work/faults")"
  if [ -e "$work/before/$failed" ]; then
    among_old=$((among_old + 1))
  else
    among_new=$((among_new + 1))
    diff -r -x varnatek-site-state.txt -x varnatek-site-replay.bin "$work/before" "$work/after-$room" >"$work/diff" ||
      fail "with $room KB left, $failed (new) failed and the folder changed: $(head -n 5 "$work/diff")"
  fi
  # A publish that failed leaves no state: the next does the whole work.
  if [ -e "$work/after-$room/varnatek-site-state.txt" ] || [ -e "$work/after-$room/varnatek-site-replay.bin" ]; then
    fail "with $room KB left, $failed failed and the last publish's state was left"
  fi
done
[ "$among_new" -gt 0 ] && [ "$among_old" -gt 0 ] ||
  fail "the disk filled $among_new times among the new files, $among_old among the others"

grep -x "full 1" "$work/out" >/dev/null || fail "publish onto a full disk: $(cat "$work/out")"
grep -E '^varnatek: cannot write out/.+: No space left on device$' "$work/err-full" >/dev/null ||
  fail "the full disk's failure said: $(cat "$work/err-full")"
[ "$(wc -l <"$work/err-full")" = 1 ] || fail "the full disk's failure said more: $(cat "$work/err-full")"
! grep -x "made out" "$work/out" >/dev/null || fail "the publish that failed left the folder it made"
grep -x "room 0" "$work/out" >/dev/null || fail "publish with room: $(cat "$work/out") $(cat "$work/err-room")"
grep -E '^varnatek: published 193 files in out \([0-9]+ changed\)$' "$work/err-room" >/dev/null ||
  fail "the publish with room said: $(cat "$work/err-room")"
site_links "$work/after-room" >"$work/faults" || fail "the site with room: $(cat "$work/faults")"
[ "$(find "$work/after-room" -type f ! -name varnatek-site-state.txt ! -name varnatek-site-replay.bin | wc -l)" = 193 ] ||
  fail "the site with room is not 193 files (no page for the record rows)"
pass
