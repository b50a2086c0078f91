#!/usr/bin/env bash
# Three keepers share one book through a bare remote: each imports its own
# runs, renames, removes and adds players, and they sync in turn and then
# three at once, ten rounds. At the end every clone holds the same bytes,
# every keeper's entry is in the history once, each level's best time is the
# best any keeper had, and no name holds another's times.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sync_lib.sh"
need_git

git init -q --bare "$work/remote.git"
mkdir -p "$work/a" "$work/b" "$work/c"
make_book "$work/a/book" Ayla Borek Cosmin Dagny
keeper_import "$work/a/book" "1 Ayla 1500" "1 Borek 2500"
"$bin" sync --init "$work/remote.git" "$work/a/book" >"$work/out" 2>"$work/err" || fail "init: $(cat "$work/err")"
grep -q "no identity" "$work/err" || fail "no line about git's identity: $(cat "$work/err")"
git_identity
for k in b c; do
  git clone -q "$work/remote.git" "$work/$k/book"
  sync_ok "$work/$k/book"
done

# Each keeper's times lie in a range of its player's own, so that a time
# under another name shows: Ayla 1000s, Borek 2000s, Cosmin 3000s, Dagny
# 4000s, Eero 5000s.
keeper_import "$work/b/book" "1 Ayla 1400" "2 Cosmin 3900"
keeper_import "$work/c/book" "1 Ayla 1450" "2 Cosmin 3800" "3 Dagny 4500"
rename_player "$work/b/book" Borek Bo
keeper_import "$work/b/book" "5 Bo 2100"
rename_player "$work/c/book" Dagny ""
book_tool set "$work/a/book" name 21 Eero
keeper_import "$work/a/book" "1 Eero 5100" "4 Ayla 1300"
for k in b c a b c; do
  "$bin" sync "$work/$k/book" >"$work/out-$k" 2>"$work/err" || fail "sync of $k in turn: $(cat "$work/err")"
done
grep -q $'^1 INT\tEero\tDNF\t51.00' "$work/out-c" || fail "c's sync did not print what came in: $(cat "$work/out-c")"

# Ten rounds: each keeper imports a run, then the three sync at once.
for round in $(seq 10); do
  keeper_import "$work/a/book" "$((6 + round)) Ayla $((1000 + round))"
  keeper_import "$work/b/book" "$((6 + round)) Bo $((2000 + round))" "30 Cosmin $((3500 - round))"
  keeper_import "$work/c/book" "$((6 + round)) Cosmin $((3000 + round))" "30 Ayla $((1500 - round))"
  for k in a b c; do
    cp "$work/$k/book/varnatek.log" "$work/log-$k-$round"
    (st=0; "$bin" sync --wait 60 "$work/$k/book" >/dev/null 2>"$work/err-$k" || st=$?; echo $st >"$work/status-$k") &
  done
  wait
  for k in a b c; do
    [ "$(cat "$work/status-$k")" = 0 ] || fail "round $round: sync of $k: status $(cat "$work/status-$k"): $(cat "$work/err-$k")"
  done
done
for k in a b c a b; do "$bin" sync "$work/$k/book" >/dev/null 2>"$work/err" || fail "last syncs: $(cat "$work/err")"; done

for k in b c; do
  cmp "$work/a/book/varnatek.dat" "$work/$k/book/varnatek.dat" || fail "the store files of a and $k differ"
  cmp "$work/a/book/varnatek.log" "$work/$k/book/varnatek.log" || fail "the histories of a and $k differ"
done
final="$work/a/book"
[ -z "$(log_entries "$final" | sort | uniq -d)" ] || fail "entries doubled: $(log_entries "$final" | sort | uniq -d)"
for saved in "$work"/log-*; do
  missing=$(tail -n +2 "$saved" | grep -vxFf <(log_entries "$final") || true)
  [ -z "$missing" ] || fail "entries of $(basename "$saved") lost: $missing"
done

book_text "$final" >"$work/text"
expect_line() { grep -qxF "$1" "$work/text" || fail "no line \"$1\" in the merged book: $(cat "$work/text")"; }
expect_line $'Ayla\t1 INT\t14.00'
expect_line $'Ayla\t4 INT\t13.00'
expect_line $'Cosmin\t2 INT\t38.00'
expect_line $'Bo\t1 INT\t25.00'
expect_line $'Bo\t5 INT\t21.00'
expect_line $'Eero\t1 INT\t51.00'
expect_line $'Ayla\t30 INT\t14.90'
expect_line $'Cosmin\t30 INT\t34.90'
for round in $(seq 10); do
  expect_line "Ayla"$'\t'"$((6 + round)) INT"$'\t'"$(printf '10.%02d' "$round")"
done
! grep -q -e "^Borek" -e "^Dagny" "$work/text" || fail "a renamed or removed player is back: $(cat "$work/text")"
# No name holds another's times: each time lies in its player's range.
awk -F'\t' 'NF == 3 {
    split($3, t, "."); s = t[1] + 0
    want = ($1 == "Ayla") ? 1 : ($1 == "Bo") ? 2 : ($1 == "Cosmin") ? 3 : ($1 == "Eero") ? 5 : -1
    if ($1 !~ /^Player/ && int(s / 10) != want) { print; bad = 1 }
  } END { exit bad }' "$work/text" || fail "a name holds another's time"
# The repository is whole and in step, with nothing of a merge left.
for k in a b c; do
  dir="$work/$k/book"
  [ "$(git -C "$dir" rev-parse HEAD)" = "$(git -C "$dir" rev-parse origin/main)" ] || fail "$k is not in step"
  [ -z "$(git -C "$dir" status --porcelain)" ] || fail "$k has changes left: $(git -C "$dir" status --porcelain)"
  [ ! -e "$dir/.git/MERGE_HEAD" ] || fail "$k is in the middle of a merge"
  ! git -C "$dir" ls-files | grep -q -e jnl -e pending -e vtk-tmp || fail "$k committed a file of its own"
done
echo PASS
