# The script commands that the README and the man page show work as written:
# each example line that begins with varnatek (a watch until it has published
# once), and the README's wrapper around the game, run by a shell whose home
# holds a copy of the sample game as ~/game and whose PATH finds the program
# as varnatek. What they write is what the text around them says they write.
source "$(dirname "$0")/lib.sh"
[ -n "$src" ] || fail "the source directory is needed for the README and the sample game"

home=$work/home
mkdir -p "$home/bin" "$home/public_html" "$work/here"
cp -R "$src/examples/game" "$home/game"
ln -s "$bin" "$home/bin/varnatek"
# The game itself, for the wrapper: it only runs.
printf '#!/bin/sh\nexit 0\n' >"$home/game/game"
chmod +x "$home/game/game"

# The examples of the script commands, in the order they stand: the README's
# indented lines and the man page's example lines that name the book in ~/game
# (those that start the full-screen program, or also call man for the
# installed manual, are not for a shell without a terminal; the history's
# first line, shown as an example, is not a command).
{
  sed -n 's/^    \(varnatek .*\)$/\1/p' "$src/README.md"
  sed -n '/^\.EX$/,/^\.EE$/p' "$src/doc/varnatek.1" | sed -n 's/\\-/-/g; s/^\(varnatek .*\)$/\1/p'
} | grep -E '^varnatek (import|export|history|publish) .*~/' | grep -v ' man ' >"$work/examples"
[ "$(wc -l <"$work/examples")" -ge 6 ] || fail "too few examples found: $(cat "$work/examples")"
grep -q -- '--level 4' "$work/examples" || fail "the export of level 4 is not among the examples"

run_example() {
  (cd "$work/here" && HOME=$home PATH="$home/bin:$PATH" bash -c "$1") >"$work/out" 2>"$work/err" ||
    fail "\"$1\" exited with $?: $(cat "$work/err")"
}
# run_watch EXAMPLE: the watch runs until it has published its site, with
# the example's title, into a folder that holds none, and a SIGTERM ends it
# with status 0.
run_watch() {
  local title status=0
  title=$(sed -n 's/.*--title "\([^"]*\)".*/\1/p' <<<"$1")
  rm -rf "$home/public_html/times"
  (cd "$work/here" && HOME=$home PATH="$home/bin:$PATH" exec bash -c "exec $1") >"$work/out" 2>"$work/err" &
  local pid=$!
  wait_until "\"$1\" to publish its site" grep -sqF "$title" "$home/public_html/times/index.html"
  kill -s TERM "$pid"
  wait "$pid" || status=$?
  [ "$status" = 0 ] || fail "\"$1\" ended with $status on SIGTERM: $(cat "$work/err")"
}
while IFS= read -r example; do
  case "$example" in
    *" --watch "*) run_watch "$example" ;;
    *) run_example "$example" ;;
  esac
  case "$example" in
    "varnatek export --format json"*) grep -q '^{"version":1,' "$work/out" || fail "\"$example\" gave no JSON: $(head -c 200 "$work/out")" ;;
    "varnatek history --player Ayla"*) grep -q 'Ayla' "$work/out" || fail "\"$example\" shows no Ayla: $(cat "$work/out")" ;;
  esac
done <"$work/examples"

# The README's two-line wrapper, as it stands below "#!/bin/sh".
sed -n '/^    #!\/bin\/sh$/,/^$/p' "$src/README.md" | sed 's/^    //' >"$home/game/run-game"
grep -q 'varnatek import --wait' "$home/game/run-game" || fail "the README's wrapper is not where it was: $(cat "$home/game/run-game")"
chmod +x "$home/game/run-game"
run_example "~/game/run-game"

# What they said they write: the spreadsheet's rows of the named players, the
# site, and the import's times in the book.
grep -q '^11,Ayla,5906,' "$work/here/times.csv" || fail "times.csv has no imported row for Ayla: $(cut -c1-40 "$work/here/times.csv")"
[ "$(wc -l <"$work/here/times.csv")" = 6 ] || fail "times.csv lists other than the five players: $(cut -c1-20 "$work/here/times.csv")"
[ -f "$home/public_html/times/index.html" ] || fail "the site was not published where the example says"
grep -q 'Our best times' "$home/public_html/times/index.html" || fail "the site does not have the example's title"

pass
