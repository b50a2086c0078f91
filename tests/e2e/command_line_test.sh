# The command line: --help and --version answer without a terminal; any other
# argument, or standard input or output that is not a terminal, ends the
# program with status 2 before it reads or writes a file.
source "$(dirname "$0")/lib.sh"

out=$("$bin" --help 2>"$work/err") || fail "--help exited with $?"
for text in "Usage: varnatek" "varnatek.dat" "../stats.txt" "80x50"; do
  grep -F -- "$text" <<<"$out" >/dev/null || fail "--help does not mention $text"
done
[ ! -s "$work/err" ] || fail "--help wrote to stderr"

out=$("$bin" --version) || fail "--version exited with $?"
[ "$out" = "Varnatek V1.2I" ] || fail "--version printed \"$out\""

for args in "--frobnicate" "-x" "--help --version" "book"; do
  status=0
  # shellcheck disable=SC2086
  "$bin" $args >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 2 ] || fail "\"$args\" exited with $status, expected 2"
  [ ! -s "$work/out" ] || fail "\"$args\" wrote to stdout"
  grep -F "Usage: varnatek" "$work/err" >/dev/null || fail "\"$args\" gave no usage on stderr"
done

# Standard input not a terminal: one line on stderr, no store file.
dir=$(new_dir)
status=0
(cd "$dir" && "$bin" </dev/null >"$work/out" 2>"$work/err") || status=$?
[ "$status" = 2 ] || fail "stdin from /dev/null exited with $status, expected 2"
[ "$(wc -l <"$work/err")" = 1 ] || fail "expected one line on stderr, got: $(cat "$work/err")"
grep -F "standard input is not a terminal" "$work/err" >/dev/null || fail "unclear message: $(cat "$work/err")"
[ -z "$(ls -A "$dir")" ] || fail "files appeared: $(ls -A "$dir")"

# Standard output not a terminal, with a terminal on stdin.
start_in "$dir" "'$bin' >'$work/captured'; echo \"[exit \$?]\"; exec sleep 3600"
expect_exit 2
wait_for_text "standard output is not a terminal"
[ -z "$(ls -A "$dir")" ] || fail "files appeared: $(ls -A "$dir")"

pass
