#!/usr/bin/env bash
# import --watch --sync: each import that changed the book goes out to the
# remote, and what another keeper pushed comes in while the watch waits.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sync_lib.sh"
need_git
shared_keepers Ayla Borek
a="$work/a/book" b="$work/b/book"
stats_file "$work/a/stats.txt"
(exec "$bin" import --watch --sync --sync-every 1 "$a" </dev/null >"$work/watch.out" 2>"$work/watch.err") &
watch=$!
wait_until "the watch to wait" grep -qsF "for changes" "$work/watch.err"

# A run of a's goes out: b's sync takes it in.
stats_file "$work/a/stats.txt.new" "1 Ayla 1500"
mv "$work/a/stats.txt.new" "$work/a/stats.txt"
remote_has() { git -C "$work/remote.git" show main:varnatek.log 2>/dev/null | grep -q $'\tAyla\tDNF\t15.00\timport'; }
wait_until "a's run to reach the remote" remote_has
sync_ok "$b"
book_text "$b" | grep -qxF $'Ayla\t1 INT\t15.00' || fail "b did not get a's run"

# A run of b's comes in while the watch waits.
keeper_import "$b" "2 Borek 2500"
sync_ok "$b"
a_has() { book_text "$a" | grep -qxF $'Borek\t2 INT\t25.00'; }
told() { grep -qF $'2 INT\tBorek\tDNF\t25.00' "$work/watch.out"; }
wait_until "the watch to print what came in" told
a_has || fail "b's run is not in a's book"
kill -TERM "$watch"
status=0
wait "$watch" || status=$?
[ "$status" = 0 ] || fail "the watch ended with status $status: $(cat "$work/watch.err")"
echo PASS
