#!/usr/bin/env bash
# While the full-screen program has the book open, sync refuses it (status
# 2) or, with --wait, waits and syncs once the program has left.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sync_lib.sh"
need_git
shared_keepers Ayla Borek
a="$work/a/book"
keeper_import "$work/b/book" "1 Ayla 1500"
sync_ok "$work/b/book"

start_on "$a"
status=0
"$bin" sync "$a" >/dev/null 2>"$work/err" || status=$?
[ "$status" = 2 ] || fail "sync beside the program: status $status, expected 2"
grep -q "open" "$work/err" || fail "the refusal does not say the book is open: $(cat "$work/err")"

"$bin" sync --wait 60 "$a" >"$work/out" 2>"$work/err" &
waiting=$!
# Still waiting a moment later, and the book untouched.
sleep 0.5
kill -0 "$waiting" 2>/dev/null || fail "sync did not wait: $(cat "$work/err")"
[ -z "$(book_text "$a" | grep -F $'Ayla\t1 INT')" ] || fail "sync wrote the book while it was open"
t send-keys -t "$target" Escape
expect_exit 0
status=0
wait "$waiting" || status=$?
[ "$status" = 0 ] || fail "the waiting sync: status $status: $(cat "$work/err")"
grep -qF $'1 INT\tAyla\tDNF\t15.00' "$work/out" || fail "the waiting sync took nothing in: $(cat "$work/out")"
book_text "$a" | grep -qxF $'Ayla\t1 INT\t15.00' || fail "the book lacks the other keeper's run"
echo PASS
