#!/usr/bin/env bash
# Two keepers improve the same level from the same time, one better than the
# other, and sync: the book keeps the better time, the sync tells what came
# in as the import does, and the site published from either clone tells the
# same story. The history holds both keepers'
# entries, the slower one written against a book that never had the faster
# time; read in order, it must not raise the record or the player's time
# back to the slower one.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sync_lib.sh"
need_git

shared_keepers Ayla Borek
# A world record typed in on level 1, which both keepers' runs lower.
set_row "$work/a/book" 1 "World record" 1 1200
for k in a b; do
  sync_ok "$work/$k/book"
done
keeper_import "$work/a/book" "1 Ayla 1000" "2 Borek 2500"
keeper_import "$work/b/book" "1 Ayla 1100" "2 Borek 2400"
for k in a b a; do
  "$bin" sync "$work/$k/book" >"$work/$k.out" 2>"$work/err" || fail "sync of $k: $(cat "$work/err")"
done
tab=$'\t'
for line in "1 INT${tab}World record${tab}11.00${tab}10.00${tab}record" "1 INT${tab}Ayla${tab}11.00${tab}10.00"; do
  grep -qxF "$line" "$work/b.out" || fail "b's sync does not print \"$line\" as the import would: $(cat "$work/b.out")"
done
cmp -s "$work/a/book/varnatek.log" "$work/b/book/varnatek.log" || fail "the clones' histories differ"

for k in a b; do
  "$bin" publish "$work/site-$k" "$work/$k/book" >/dev/null 2>"$work/err" || fail "publish of $k: $(cat "$work/err")"
  # Level 1 stands at Ayla's 10.00, on the level's page (its ranking, chart
  # and record table) and on the player's; on level 2 Borek's slower time
  # came first, and his 24.00 took the record from it.
  for page in level/01.html player/ayla.html; do
    ! grep -q '11\.00' "$work/site-$k/$page" || fail "$k's $page tells of Ayla's slower 11.00 after her 10.00"
  done
  grep -q '24\.00.*25\.00' "$work/site-$k/level/02.html" || fail "$k's level 2 page lacks the fall from 25.00 to 24.00"
done
cmp -s "$work/site-a/level/01.html" "$work/site-b/level/01.html" || fail "the two clones publish level 1 otherwise"

pass
