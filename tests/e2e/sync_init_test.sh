#!/usr/bin/env bash
# varnatek sync --init and its refusals: a book inside another repository or
# behind a link is refused by name; a second --init adds no line and keeps
# the user's; a book not shared yet names sync --init; a remote that cannot
# be reached is status 1 with the local commit kept.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sync_lib.sh"
need_git
git_identity

expect_refusal() {
  local want_status=$1 text=$2
  shift 2
  status=0
  "$bin" "$@" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = "$want_status" ] || fail "$*: status $status, expected $want_status: $(cat "$work/err")"
  grep -qF -- "$text" "$work/err" || fail "$*: the line does not say \"$text\": $(cat "$work/err")"
}

# Inside someone else's repository.
git init -q "$work/checkout"
make_book "$work/checkout/game/book" Ayla
expect_refusal 2 "inside the git repository $work/checkout" sync --init "$work/checkout/game/book"
[ ! -e "$work/checkout/game/book/.git" ] || fail "a repository was made inside another"
[ -z "$(git -C "$work/checkout" status --porcelain --ignored | grep -v '^??')" ] || fail "the outer repository changed"

# A store file that is a link.
make_book "$work/real" Ayla
mkdir -p "$work/linked/save"
ln -s "$work/real/varnatek.dat" "$work/linked/varnatek.dat"
expect_refusal 2 "is a symbolic link" sync --init "$work/linked"

# Not shared yet.
make_book "$work/a/book" Ayla
expect_refusal 2 "varnatek sync --init" sync "$work/a/book"

# --init twice: the lines once, the user's own kept.
git init -q --bare "$work/remote.git"
sync_ok --init "$work/remote.git" "$work/a/book"
echo "my-notes.txt" >>"$work/a/book/.gitignore"
cp "$work/a/book/.gitignore" "$work/a/book/.gitattributes" "$work"
sync_ok --init "$work/remote.git" "$work/a/book"
cmp -s "$work/.gitignore" "$work/a/book/.gitignore" || fail ".gitignore changed: $(cat "$work/a/book/.gitignore")"
cmp -s "$work/.gitattributes" "$work/a/book/.gitattributes" || fail ".gitattributes changed"
grep -qx "/varnatek.dat -text merge=varnatek diff=varnatek" "$work/a/book/.gitattributes" || fail "no driver line"
[ "$(git -C "$work/a/book" ls-files | sort | tr '\n' ' ')" = ".gitattributes .gitignore varnatek.dat " ] ||
  fail "shared: $(git -C "$work/a/book" ls-files)"
# A fresh clone has no drivers until its first sync sets them.
git clone -q "$work/remote.git" "$work/b/book"
sync_ok "$work/b/book"
git -C "$work/b/book" config --local merge.varnatek.driver | grep -qF "merge %O %A %B" || fail "no driver in b"

# A recovery journal waiting beside the book: refused, nothing committed.
head_before=$(git -C "$work/a/book" rev-parse HEAD)
cp "$work/a/book/varnatek.dat" "$work/a/book/varnatek.jnl"
expect_refusal 2 "journal" sync "$work/a/book"
[ "$(git -C "$work/a/book" rev-parse HEAD)" = "$head_before" ] || fail "a sync beside a journal committed"
rm "$work/a/book/varnatek.jnl"

# The remote gone: status 1, the commit kept.
keeper_import "$work/a/book" "1 Ayla 1500"
mv "$work/remote.git" "$work/gone.git"
expect_refusal 1 "the local commit is kept" sync "$work/a/book"
git -C "$work/a/book" show HEAD:varnatek.log | grep -q $'\tAyla\tDNF\t15.00' || fail "the local commit is not there"
# Its message tells the history's lines since the commit before, and only
# those.
message=$(git -C "$work/a/book" log -1 --format=%B)
[ "$(sed -n 1p <<<"$message")" = "Book: 1 change by Ayla" ] || fail "the commit's subject: $message"
grep -qx $'1 INT\tAyla\tDNF\t15.00\timport' <<<"$message" || fail "the commit's body: $message"
mv "$work/gone.git" "$work/remote.git"
sync_ok "$work/a/book"
[ "$(git -C "$work/a/book" rev-parse HEAD)" = "$(git -C "$work/remote.git" rev-parse main)" ] || fail "not pushed"
echo PASS
