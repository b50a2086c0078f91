#!/usr/bin/env bash
# A remote named as a relative path, as git clone takes one, is the remote
# where the command was typed: sync --init shares the book there, and a
# second keeper's clone of it finds the book.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sync_lib.sh"
need_git
git_identity

git init -q --bare "$work/club.git"
make_book "$work/game/book" Ayla
status=0
(cd "$work" && "$bin" sync --init club.git game/book) >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 0 ] || fail "sync --init club.git game/book: status $status: $(cat "$work/err")"
git -C "$work/club.git" rev-parse -q --verify main >/dev/null || fail "nothing was pushed to club.git"
git clone -q "$work/club.git" "$work/b/book"
[ -f "$work/b/book/varnatek.dat" ] || fail "a clone of club.git holds no book"

echo PASS
