#!/usr/bin/env bash
# varnatek merge as git calls it and as a user types it: two store files or
# two histories told by their content, the result over OURS or into
# --output, status 1 with each conflict named and OURS untouched, status 2
# for what is no book, and --textconv's lines.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sync_lib.sh"
cd "$work"
make_book base Ayla Borek
cp -R base ours
cp -R base theirs
set_row ours 11 Ayla 1 1500
set_row theirs 11 Ayla 1 1400
set_row theirs 12 Borek 2 2500
"$bin" merge base/varnatek.dat ours/varnatek.dat theirs/varnatek.dat 2>err || fail "merge: $(cat err)"
"$bin" merge --textconv ours/varnatek.dat >text || fail "textconv: status $?"
grep -qxF $'Ayla\t1 INT\t14.00' text && grep -qxF $'Borek\t2 INT\t25.00' text || fail "not merged: $(cat text)"
grep -qxF $'Ayla\trow 11' text || fail "no row line: $(cat text)"

# Two-way, into --output: OURS stays as it was.
make_book other Cosmin
set_row other 11 Cosmin 3 3000
cp ours/varnatek.dat kept.dat
"$bin" merge --output out.dat ours/varnatek.dat other/varnatek.dat || fail "two-way merge"
cmp -s ours/varnatek.dat kept.dat || fail "--output changed OURS"
"$bin" merge --textconv out.dat | grep -qxF $'Cosmin\t3 INT\t30.00' || fail "the two-way merge lost Cosmin"

# A conflict: status 1, named, OURS untouched.
cp -R base r1
cp -R base r2
set_row r1 11 Ann
set_row r2 11 Aya
status=0
"$bin" merge base/varnatek.dat r1/varnatek.dat r2/varnatek.dat 2>err || status=$?
[ "$status" = 1 ] || fail "a rename both ways: status $status, expected 1"
grep -qxF 'varnatek: conflict in r1/varnatek.dat: "Ayla" was renamed "Ann" in ours and "Aya" in theirs' err ||
  fail "the conflict line: $(cat err)"
"$bin" merge --textconv r1/varnatek.dat | grep -qxF $'Ann\trow 11' || fail "OURS was changed"

# Histories: the same bytes whichever side is ours.
printf 'varnatek history 1\n2027-01-04T10:00:01+00:00\t1 INT\tAyla\tDNF\t15.00\timport\n' >h.base
{ cat h.base; printf '2027-01-04T10:00:09+00:00\t2 INT\tAyla\tDNF\t25.00\timport\n'; } >h.ours
{ cat h.base; printf '2027-01-04T10:00:05+00:00\t3 INT\tBorek\tDNF\t35.00\timport\n'; } >h.theirs
"$bin" merge --output h.1 h.base h.ours h.theirs || fail "history merge"
"$bin" merge --output h.2 h.base h.theirs h.ours || fail "history merge, sides swapped"
cmp -s h.1 h.2 || fail "the sides swapped give other bytes"
[ "$(sed -n 3p h.1 | cut -f3)" = Borek ] || fail "not by moment: $(cat h.1)"

# Not done: a file that is neither, two kinds, a file missing.
printf 'hello\n' >foreign
for args in "foreign ours/varnatek.dat" "ours/varnatek.dat h.ours" "missing ours/varnatek.dat"; do
  status=0
  "$bin" merge $args 2>err || status=$?
  [ "$status" = 2 ] || fail "merge $args: status $status, expected 2"
  [ "$(wc -l <err)" = 1 ] || fail "merge $args: $(cat err)"
done
echo PASS
