#!/usr/bin/env bash
# A remote that cannot be reached is named with git's own reason (which names
# the remote), not with the tail of git's last line of advice.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sync_lib.sh"
need_git
shared_keepers Ayla

mv "$work/remote.git" "$work/gone.git"
keeper_import "$work/a/book" "1 Ayla 1500"
status=0
"$bin" sync "$work/a/book" >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "sync to a remote gone: status $status, expected 1: $(cat "$work/err")"
grep -qF "$work/remote.git" "$work/err" || fail "the line names neither the remote nor git's reason: $(cat "$work/err")"
! grep -q ': and the repository exists' "$work/err" || fail "the reason is the tail of git's advice: $(cat "$work/err")"
echo PASS
