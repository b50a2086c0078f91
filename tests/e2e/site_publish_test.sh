# Publishing beside a running program and over the last site: a program open
# on the book (its lock held, a change of name in its journal) stops nothing,
# and the site shows the book as last saved; the full book published again
# writes no file; a changed time writes only the pages that show it; the page
# of a player who is gone and a killed publish's temporary file are removed,
# and the user's own files in the folder stay.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/site_lib.sh"

# rename_to_zed BOOK_DIR: the program on a copy of the sample game, the
# first column's player (Eero) renamed Zed, left running.
rename_to_zed() {
  start_on "$1"
  wait_for_text "Eero            Cosmin            Ayla"
  answer_box n Name Zed
  wait_for_text "Zed"
}

# A program on the sample game, the first column's player renamed Zed.
cp -R "$src/examples/game" "$work/game"
book=$work/game/book
rename_to_zed "$book"
wait_for_journal "$book"
saved=$(cksum <"$book/varnatek.dat")
publish_site "$work/sample-site" "$book" 2>"$work/err" || fail "publish beside the program: $(cat "$work/err")"
files=$(find "$work/sample-site" -type f ! -name varnatek-site-state.txt ! -name varnatek-site-replay.bin | wc -l)
[ "$(cat "$work/err")" = "varnatek: published $files files in $work/sample-site ($files changed)" ] ||
  fail "publish said: $(cat "$work/err")"
[ -f "$work/sample-site/player/eero.html" ] || fail "the saved name has no page"
[ ! -e "$work/sample-site/player/zed.html" ] || fail "the journal's name was published"
[ "$(cksum <"$book/varnatek.dat")" = "$saved" ] || fail "the store file changed"
t send-keys -t "$target" C-c
expect_exit 130

# The full book twice, the files aged in between so that a rewrite shows.
mkdir "$work/full"
site_tool full-book "$work/full" || fail "cannot write the full book"
out=$work/full-site
publish_site "$out" "$work/full" || fail "the first publish"
site_files() { find "$out" -type f ! -name varnatek-site-state.txt ! -name varnatek-site-replay.bin; }
[ "$(site_files | wc -l)" = 193 ] || fail "$(site_files | wc -l) files, not 193 (no page for the record rows)"
# The pages and the manifest; the state beside them tells each one's time,
# so a publish over pages touched since writes it anew.
files_and_times() {
  find "$out" -type f ! -name varnatek-site-state.txt ! -name varnatek-site-replay.bin -printf '%T@ %P\n' | sort -k2
}
find "$out" -type f -exec touch -d '2 days ago' {} +
files_and_times >"$work/aged"
publish_site "$out" "$work/full" || fail "the second publish"
files_and_times >"$work/again"
cmp -s "$work/aged" "$work/again" || fail "the second publish wrote: $(diff "$work/aged" "$work/again")"
# Nothing new since: not even the state is written, and the history is not read.
all_files() { find "$out" -type f -printf '%T@ %i %P\n' | sort -k3; }
all_files >"$work/left"
publish_site "$out" "$work/full" 2>"$work/err" || fail "the third publish"
all_files >"$work/third"
cmp -s "$work/left" "$work/third" || fail "the third publish wrote: $(diff "$work/left" "$work/third")"
grep -E ' \(0 changed\)$' "$work/err" >/dev/null || fail "the third publish said: $(cat "$work/err")"

# One time a hundredth better: the index, the level and the player's page.
player=$(site_tool slowest "$work/full" 10) || fail "cannot change a time"
publish_site "$out" "$work/full" || fail "the publish after a change"
files_and_times >"$work/changed"
written=$({ diff "$work/aged" "$work/changed" || true; } | sed -n 's/^> [^ ]* //p' | sort | tr '\n' ' ')
expected=$(printf '%s\n' book.json compare.html index.html level/10.html "$player" | sort | tr '\n' ' ')
[ "$written" = "$expected" ] || fail "a changed time wrote $written, not $expected"

# A player gone (row 57's name and times emptied), a killed publish's
# temporary file, and the user's own files.
site_tool empty-row "$work/full" 57 || fail "cannot empty row 57"
printf 'left' >"$out/player/.full003.html.vtk-tmp-Ab12Cd"
printf 'mine' >"$out/notes.txt"
printf 'mine' >"$out/player/mine.html"
publish_site "$out" "$work/full" || fail "the publish after a player went"
[ ! -e "$out/player/full057.html" ] || fail "the page of the player who went stays"
[ ! -e "$out/player/.full003.html.vtk-tmp-Ab12Cd" ] || fail "the killed publish's file stays"
[ "$(cat "$out/notes.txt")$(cat "$out/player/mine.html")" = minemine ] || fail "the user's files changed"

# A rename saved by the program: the old address stays, listed, and leads to
# the new page.
cp -R "$src/examples/game" "$work/renamed"
site=$work/renamed-site
publish_site "$site" "$work/renamed/book" || fail "the publish before the rename"
[ -z "$(grep -l refresh "$site/player/eero.html")" ] || fail "Eero's page leads elsewhere"
rename_to_zed "$work/renamed/book"
t send-keys -t "$target" Escape
expect_exit 0
publish_site "$site" "$work/renamed/book" || fail "the publish after the rename"
[ -f "$site/player/zed.html" ] || fail "the new name has no page"
grep -F '<meta http-equiv="refresh" content="0; url=zed.html">' "$site/player/eero.html" >/dev/null ||
  fail "the old address does not lead on: $(cat "$site/player/eero.html")"
grep -Fx player/eero.html "$site/varnatek-site.txt" >/dev/null || fail "the manifest lacks the old address"
# With a history too, the same book published again writes nothing.
out=$site
find "$out" -type f -exec touch -d '2 days ago' {} +
files_and_times >"$work/renamed-aged"
publish_site "$site" "$work/renamed/book" || fail "the publish after the rename, again"
files_and_times >"$work/renamed-again"
cmp -s "$work/renamed-aged" "$work/renamed-again" ||
  fail "the second publish wrote: $(diff "$work/renamed-aged" "$work/renamed-again")"
# And once more with nothing new: the history is not even opened (a
# sanitizer's leak check cannot run under a tracer).
if strace -f -o /dev/null true 2>/dev/null; then
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -e trace=open,openat -o "$work/trace" "$bin" publish "$site" "$work/renamed/book" </dev/null 2>"$work/err" ||
    fail "the publish with nothing new: $(cat "$work/err")"
  grep -F '(0 changed)' "$work/err" >/dev/null || fail "the publish with nothing new said: $(cat "$work/err")"
  grep -F 'varnatek.dat' "$work/trace" >/dev/null || fail "strace saw no open of the book: $(head -n 3 "$work/trace")"
  ! grep -F 'varnatek.log' "$work/trace" >/dev/null ||
    fail "the publish with nothing new opened the history: $(grep -F varnatek.log "$work/trace")"
else
  echo "SKIP: strace cannot trace here: whether the history is opened is not seen" >&2
fi
pass
