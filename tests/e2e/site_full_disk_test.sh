# Publish onto a full disk: it says which file could not be written, returns
# 1 and leaves no temporary file; once there is room, the next publish
# completes the site, which then holds exactly what its manifest lists. The
# disk is a tmpfs all but filled, in a mount namespace of the test's own.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/site_lib.sh"

need_mount_namespace
mkdir "$work/book" "$work/disk"
site_tool full-book "$work/book" || fail "cannot write the full book"

# In the namespace: a disk with too little room left for the site, one
# publish onto it, the room made, and a second publish; each status on a
# line of its own.
cat >"$work/inside.sh" <<INSIDE
mount -t tmpfs -o size=16m varnatek-test "$work/disk" || exit 99
cd "$work/disk"
dd if=/dev/zero of=filler bs=1k count=15900 2>/dev/null || exit 99
'$bin' publish out "$work/book" </dev/null 2>"$work/err-full"
echo "full \$?"
find out -name '*.vtk-tmp-*' | sed 's/^/left /'
rm filler
'$bin' publish out "$work/book" </dev/null 2>"$work/err-room"
echo "room \$?"
find out -name '*.vtk-tmp-*' | sed 's/^/left /'
tail -n +2 out/varnatek-site.txt >"$work/listed"
(cd out && find . -type f ! -name varnatek-site.txt -printf '%P\n' | sort) >"$work/present"
INSIDE
$as_root sh "$work/inside.sh" >"$work/out" 2>&1 || fail "the namespace's script: $(cat "$work/out")"

grep -x "full 1" "$work/out" >/dev/null || fail "publish onto a full disk: $(cat "$work/out")"
grep -E '^varnatek: cannot write out/.+: No space left on device$' "$work/err-full" >/dev/null ||
  fail "the full disk's failure said: $(cat "$work/err-full")"
[ "$(wc -l <"$work/err-full")" = 1 ] || fail "the full disk's failure said more: $(cat "$work/err-full")"
! grep "^left " "$work/out" >/dev/null || fail "temporary files were left: $(grep '^left ' "$work/out")"
grep -x "room 0" "$work/out" >/dev/null || fail "publish with room: $(cat "$work/out") $(cat "$work/err-room")"
grep -E '^varnatek: published 193 files in out \([0-9]+ changed\)$' "$work/err-room" >/dev/null ||
  fail "the publish with room said: $(cat "$work/err-room")"
cmp -s "$work/listed" "$work/present" || fail "the site is not what its manifest lists"
[ "$(wc -l <"$work/present")" = 192 ] || fail "$(wc -l <"$work/present") files, not 192"
pass
