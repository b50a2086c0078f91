# The same changes saved twice are two entries each: an import, the store
# file put back from its backup, and the same import again at once append
# every change twice, although both saves write the same store file and the
# same lines.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/history_lib.sh"

new_game
"$bin" import "$book" </dev/null >"$work/first" 2>"$work/err" || fail "the first import: $(cat "$work/err")"
cp "$book/varnatek.bak" "$book/varnatek.dat"
"$bin" import "$book" </dev/null >"$work/second" 2>"$work/err" || fail "the second import: $(cat "$work/err")"
changed=$(wc -l <"$work/first")
[ "$changed" -gt 100 ] && cmp -s "$work/first" "$work/second" || fail "the two imports changed different times"
appended=$(tail -n +$((before + 1)) "$book/varnatek.log")
[ "$(grep -c $'\timport$' <<<"$appended")" = $((2 * changed)) ] ||
  fail "$(grep -c $'\timport$' <<<"$appended") entries for two saves of $changed changes"
# Each save's lines whole, one after the other.
[ "$(head -n "$changed" <<<"$appended" | cut -f2-)" = "$(tail -n "$changed" <<<"$appended" | cut -f2-)" ] ||
  fail "the second save's entries are not the first's"
[ ! -e "$book/varnatek.log.pending" ] || fail "the pending file stayed"

pass
