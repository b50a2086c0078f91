# The two commands' package list: where a package is missing and neither root
# nor sudo can install it, the one apt-get line to run is printed and the
# status is 1, with nothing installed. CI keeps no list of its own.
source "$(dirname "$0")/lib.sh"
[ -n "$src" ] || fail "the source directory is needed"

# A PATH without sudo, and an ordinary user where the test runs as root.
mkdir "$work/bin"
for tool in bash dpkg-query grep id apt-get; do
  ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
# The list is read from a copy: the user may not reach the source tree.
cp "$src/scripts/packages.sh" "$work/packages.sh"
normal_user || skip "an ordinary user needs setpriv when run as root"
chmod 755 "$work"
status=0
"${as_user[@]}" env -i PATH="$work/bin" bash -c 'source "$1"; ensure_packages bash varnatek-no-such-package; echo reached' \
  check "$work/packages.sh" </dev/null >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "exited with $status, expected 1: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "went on after a missing package: $(cat "$work/out")"
grep -qxF "  apt-get update && apt-get install -y --no-install-recommends varnatek-no-such-package" "$work/err" ||
  fail "no apt-get line for the missing package alone: $(cat "$work/err")"

# CI installs through the same list.
grep -q "apt-get" "$src/.ci/run" && fail ".ci/run installs packages of its own"
grep -q "scripts/test.sh" "$src/.ci/run" || fail ".ci/run does not run scripts/test.sh"

pass
