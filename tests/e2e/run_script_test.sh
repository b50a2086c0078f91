# ./scripts/run.sh SUBCOMMAND ... works on the sample copy unless the
# arguments name a book directory by the subcommand's own rules (an option's
# value is not one, publish's OUT_DIR is not one); anything else goes to the
# program as typed. Then the subcommands run on a copy of the sample from a
# directory without a book, as run.sh runs them.
source "$(dirname "$0")/lib.sh"
[ -n "$src" ] || fail "the source directory is needed"
# shellcheck source=scripts/run.sh
source "$src/scripts/run.sh"

book=$(sample game)
mkdir "$work/elsewhere" "$work/other"
cd "$work/elsewhere"

# Each case: whether the sample's book is added, then the arguments.
while read -r added words; do
  read -r -a typed <<<"$words"
  with_sample_book "$bin" "$book" "${typed[@]}"
  expected=("${typed[@]}")
  [ "$added" = no ] || expected+=("$book")
  [ "${arguments[*]}" = "${expected[*]}" ] ||
    fail "run.sh $words: gave \"${arguments[*]}\", expected \"${expected[*]}\""
done <<'EOF'
yes export --totals
yes export --format json --level 4
yes export --format=json
yes export --form json
no export --totals ../other
no export -- ../other
no export --level 99
no export --help
yes import --dry-run --stats ../game/stats.txt
yes history --player Ayla --since 2026-12-01
yes publish site
yes publish --title Times site
no publish site ../other
no publish
no ../other
no --new ../other
no --version
EOF

# The sample's totals and an import's dry run, from where no book is.
with_sample_book "$bin" "$book" export --totals
"$bin" "${arguments[@]}" >"$work/totals" || fail "export --totals on the sample: status $?"
grep -q Ayla "$work/totals" || fail "the sample's totals name no Ayla: $(head -n 3 "$work/totals")"
with_sample_book "$bin" "$book" publish site
"$bin" "${arguments[@]}" 2>"$work/err" || fail "publish site on the sample: $(cat "$work/err")"
[ -f "$work/elsewhere/site/index.html" ] || fail "publish wrote no site where it was typed"
expect_no_file "$book/site"

pass
