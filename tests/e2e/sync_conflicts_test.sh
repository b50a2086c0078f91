#!/usr/bin/env bash
# What a sync cannot decide it refuses, status 2, naming the conflict, and
# leaves the book and the repository as they were; git's own pull merges
# through varnatek's driver, and its log shows names and times.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sync_lib.sh"
need_git
shared_keepers Ayla Borek
a="$work/a/book" b="$work/b/book"

# git log -p of the store file shows lines of names, levels and times.
keeper_import "$a" "1 Ayla 1500" "2 Borek 2500"
sync_ok "$a"
git -C "$a" log -p varnatek.dat >"$work/log-p"
grep -qF $'+Ayla\t1 INT\t15.00' "$work/log-p" || fail "git log -p shows no time: $(head -40 "$work/log-p")"
! grep -q "Binary files" "$work/log-p" || fail "git log -p calls the store file binary"

# A rename both ways.
sync_ok "$b"
rename_player "$a" Ayla Ann
rename_player "$b" Ayla Aya
sync_ok "$a"
status=0
"$bin" sync "$b" >/dev/null 2>"$work/err" || status=$?  # commits b's rename first
before=$(repo_state "$b")
status=0
"$bin" sync "$b" >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 2 ] || fail "a rename both ways: status $status, expected 2: $(cat "$work/err")"
grep -qF '"Ayla" was renamed "Aya" in ours and "Ann" in theirs' "$work/err" || fail "the conflict is not named: $(cat "$work/err")"
[ "$(repo_state "$b")" = "$before" ] || fail "a refused sync changed the book or the repository"
[ ! -e "$b/.git/MERGE_HEAD" ] || fail "left in the middle of a merge"

# A 99th player beside the record rows: every row from 3 to 99 in use on
# both sides, and each side fills row 100 with a new player.
rm -rf "$work/remote.git" "$work/a" "$work/b"
shared_keepers
names=()
for i in $(seq 3 99); do names+=(name "$i" "P$i"); done
book_tool set "$work/a/book" "${names[@]}"
sync_ok "$work/a/book"
sync_ok "$work/b/book"
set_row "$work/a/book" 100 Newa 1 100
set_row "$work/b/book" 100 Newb 1 200
sync_ok "$work/a/book"
status=0
"$bin" sync "$work/b/book" >/dev/null 2>"$work/err" || status=$?
before=$(repo_state "$work/b/book")
status=0
"$bin" sync "$work/b/book" >/dev/null 2>"$work/err" || status=$?
[ "$status" = 2 ] || fail "a 99th player: status $status, expected 2"
grep -qF "99 players, more than the 98 rows beside the record rows" "$work/err" || fail "not named: $(cat "$work/err")"
[ "$(repo_state "$work/b/book")" = "$before" ] || fail "a refused sync changed the book or the repository"

# git pull by hand merges through the driver.
rm -rf "$work/remote.git" "$work/a" "$work/b"
shared_keepers Ayla Borek
keeper_import "$work/a/book" "1 Ayla 1500"
sync_ok "$work/a/book"
keeper_import "$work/b/book" "2 Borek 2500"
git -C "$work/b/book" add -A && git -C "$work/b/book" commit -qm "Borek's run"
git -C "$work/b/book" pull -q --no-rebase --no-edit >"$work/pull" 2>&1 || fail "git pull: $(cat "$work/pull")"
book_text "$work/b/book" >"$work/text"
grep -qxF $'Ayla\t1 INT\t15.00' "$work/text" && grep -qxF $'Borek\t2 INT\t25.00' "$work/text" ||
  fail "the driver's merge lost a side: $(cat "$work/text")"
[ "$(log_entries "$work/b/book" | wc -l)" = 2 ] || fail "the merged history: $(cat "$work/b/book/varnatek.log")"

# git pull by hand after a rename that an import then moved to another row:
# the driver follows it through the histories of the merge.
sync_ok "$work/b/book"
sync_ok "$work/a/book"
rename_player "$work/a/book" Borek Bo
keeper_import "$work/a/book" "1 Bo 1000" "2 Bo 900"
book_text "$work/a/book" | grep -qxF $'Bo\trow 11' || fail "the import did not move Bo up"
sync_ok "$work/a/book"
keeper_import "$work/b/book" "3 Borek 3000"
git -C "$work/b/book" add -A && git -C "$work/b/book" commit -qm "Borek's run"
git -C "$work/b/book" pull -q --no-rebase --no-edit >"$work/pull" 2>&1 || fail "git pull: $(cat "$work/pull")"
book_text "$work/b/book" >"$work/text"
for line in $'Bo\t1 INT\t10.00' $'Bo\t2 INT\t09.00' $'Bo\t3 INT\t30.00' $'Ayla\t1 INT\t15.00'; do
  grep -qxF "$line" "$work/text" || fail "no \"$line\" after the pull: $(cat "$work/text")"
done
! grep -q "^Borek" "$work/text" || fail "the renamed player is back: $(cat "$work/text")"
echo PASS
