# A publish after each import of a game night goes on from the last one: the
# site is byte for byte the one a publish into a new folder makes, and
# beside it lies what the next publish goes on from.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/site_lib.sh"
source "$(dirname "$0")/import_lib.sh"
[ -n "$src" ] || fail "the source directory is needed for the sample game"
book=$(sample night)
stats=$work/night/stats.txt
publish_site "$work/site" "$book" 2>"$work/err" || fail "the first publish: $(cat "$work/err")"
for k in 1 2 3 4 5; do
  # Ayla a hundredth better on level 1 with every run, and Dagny on level 2.
  t=$((5956 - k))
  d=$((12046 - k))
  sed -e "s/00:59:56    Ayla/$(printf '00:%02d:%02d' $((t / 100)) $((t % 100)))    Ayla/" \
    -e "s/02:00:46    Dagny/$(printf '%02d:%02d:%02d' $((d / 10000)) $((d / 100 % 100)) $((d % 100)))    Dagny/" \
    "$src/examples/game/stats.txt" >"$stats"
  "$bin" import "$book" </dev/null >"$work/out" 2>"$work/err" || fail "import $k: $(cat "$work/err")"
  [ -s "$work/out" ] || fail "import $k changed nothing"
  publish_site "$work/site" "$book" 2>"$work/err" || fail "the publish after import $k: $(cat "$work/err")"
  [ -f "$work/site/varnatek-site-state.txt" ] && [ -f "$work/site/varnatek-site-replay.bin" ] ||
    fail "after import $k the publish left nothing to go on from"
  rm -rf "$work/fresh"
  publish_site "$work/fresh" "$book" 2>"$work/err" || fail "the new folder's publish $k: $(cat "$work/err")"
  diff -r -x varnatek-site-state.txt -x varnatek-site-replay.bin "$work/fresh" "$work/site" >"$work/diff" ||
    fail "after import $k the site is not a new folder's: $(head -n 5 "$work/diff")"
done
pass
