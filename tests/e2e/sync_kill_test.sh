#!/usr/bin/env bash
# A sync killed (SIGKILL) at random moments of its work, 30 times, while
# another keeper keeps pushing: after each the book is whole, and at the end
# one more sync brings it in step with nothing lost.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sync_lib.sh"
need_git
shared_keepers Ayla Borek
a="$work/a/book" b="$work/b/book"
whole() {
  [ "$(stat -c %s "$a/varnatek.dat")" = "$store_file_bytes" ] || fail "round $1: the store file is $(stat -c %s "$a/varnatek.dat") bytes"
  [ ! -e "$a/varnatek.log" ] || head -n 1 "$a/varnatek.log" | grep -qx "varnatek history 1" ||
    fail "round $1: the history's first line is gone"
}
for round in $(seq 30); do
  keeper_import "$b" "$round Borek $((2000 + round))"
  "$bin" sync --wait 60 "$b" >/dev/null 2>"$work/err" || fail "round $round: sync b: $(cat "$work/err")"
  # a imports, then its sync is killed somewhere in its steps; the next
  # import waits for a git the kill left running, which holds the book.
  stats_file "$work/a/stats.txt" "$round Ayla $((1000 + round))"
  "$bin" import --wait 60 "$a" >/dev/null 2>"$work/err" || fail "round $round: import a: $(cat "$work/err")"
  "$bin" sync --wait 60 "$a" >/dev/null 2>&1 &
  victim=$!
  sleep "0.$((RANDOM % 300 + 10))"
  kill -KILL "$victim" 2>/dev/null || true
  wait "$victim" 2>/dev/null || true
  whole "$round"
done
sync_ok --wait 60 "$a"
whole last
[ "$(git -C "$a" rev-parse HEAD)" = "$(git -C "$a" rev-parse origin/main)" ] || fail "a is not in step"
[ -z "$(git -C "$a" status --porcelain)" ] || fail "a has changes left: $(git -C "$a" status --porcelain)"
book_text "$a" >"$work/text"
for round in $(seq 30); do
  grep -qxF "Ayla"$'\t'"$round INT"$'\t'"$(printf '10.%02d' "$round")" "$work/text" || fail "Ayla's run $round lost"
  grep -qxF "Borek"$'\t'"$round INT"$'\t'"$(printf '20.%02d' "$round")" "$work/text" || fail "Borek's run $round lost"
done
[ -z "$(log_entries "$a" | sort | uniq -d)" ] || fail "entries doubled: $(log_entries "$a" | sort | uniq -d | head)"
[ "$(log_entries "$a" | wc -l)" = 60 ] || fail "$(log_entries "$a" | wc -l) entries, expected 60"
sync_ok --wait 60 "$b"
cmp "$a/varnatek.dat" "$b/varnatek.dat" && cmp "$a/varnatek.log" "$b/varnatek.log" || fail "a and b differ"
echo PASS
