# A publish killed part-way (SIGKILL), then a smaller site's publish into the
# same folder. While the killed one ran, its manifest listed the old files
# and the new together, so that the next publish removes every file of it:
# the folder then holds exactly what a publish of the smaller site into a new
# folder makes, and every link of every page resolves. The kill comes among
# the files new to the site, among those there already, and after the index.
# The publish stops itself at the rename of the file named (a library the
# build makes, preloaded), and is killed there.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/site_lib.sh"

stopper=${VARNATEK_STOP_AT_RENAME:-}
[ -f "$stopper" ] || skip "VARNATEK_STOP_AT_RENAME names no library"
# A sanitizer's runtime would otherwise refuse a library preloaded before it.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0

cp -R "$src/examples/game/book" "$work/sample"
mkdir "$work/full"
site_tool full-book "$work/full" || fail "cannot write the full book"
cd "$work"
publish_site expected sample 2>err || fail "the sample's publish: $(cat err)"

listed() { grep -x -F "$1" out/varnatek-site.txt >/dev/null; }
stopped() { ps -o stat= -p "$1" | grep '^T' >/dev/null; }

# The renames it is killed at: a player's page new to the site, a level page
# there already, and the index.
for moment in full050.html 10.html index.html; do
  rm -rf out
  publish_site out sample 2>err || fail "the sample's publish: $(cat err)"
  VARNATEK_STOP_AT=$moment LD_PRELOAD=$stopper "$bin" publish out full </dev/null 2>err &
  pid=$!
  wait_until "the full book's publish to stop at $moment" stopped "$pid"
  kill -9 "$pid"
  status=0
  wait "$pid" || status=$?
  [ "$status" = 137 ] || fail "the publish stopped at $moment ended with $status: $(cat err)"

  # Killed: the manifest lists both sites' files.
  listed player/ayla.html && listed player/full100.html ||
    fail "killed at $moment, the manifest lists: $(tail -n +2 out/varnatek-site.txt | grep player/ | tr '\n' ' ')"
  site_links --links out >faults || fail "killed at $moment, the site has broken links: $(head -n 3 faults)"
  # and no state for the next publish to go on from.
  [ ! -e out/varnatek-site-state.txt ] && [ ! -e out/varnatek-site-replay.bin ] ||
    fail "killed at $moment, the state of the last publish was left"

  publish_site out sample 2>err || fail "the publish after the kill at $moment: $(cat err)"
  site_links out >faults || fail "after the kill at $moment: $(cat faults)"
  # (the state beside the manifest tells each file's own inode and time)
  diff -r -x varnatek-site-state.txt -x varnatek-site-replay.bin expected out >diff || fail "after the kill at $moment, the site differs: $(head -n 5 diff)"
done
pass
