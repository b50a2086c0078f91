# varnatek import --watch takes the book only for each import: with the
# full-screen program open on the book a run that lands waits, told once, and
# is imported after Esc; with a recovery journal beside the book nothing is
# imported until it is dropped; a publish that fails is told and the watch
# goes on; --publish without --watch publishes after the import. Before the
# game has written anything it says that it waits for the game, and imports
# the first run; a statistics file that is there and cannot be read is
# "cannot read" still. What stops it from starting is refused with
# status 2: a book directory with only a journal, a directory for the
# statistics file that is not there, --dry-run and --wait.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/import_lib.sh"
source "$(dirname "$0")/import_watch_lib.sh"
[ -n "$src" ] || fail "the source directory is needed for the sample game"

entry_for() { grep -qF $'\t1 INT\tAyla\t'"$1"$'\t'"$2"$'\timport' "$book/varnatek.log"; }
told() { [ "$(grep -cF -- "$2" "$work/$1.err")" -ge 1 ]; }

book=$(sample night)
stats=$work/night/stats.txt
start_watch night night/book
wait_for_watching night

# The program opened between two runs; a run lands while it is open.
start_on "$book"
pid=$(program_pid)
run_text 1 | write_by_rename "$stats"
wait_until "the watch to tell of the program" told night \
  "the book is open in another program (process $pid); the import waits until it is closed"
entry_for 59.06 58.89 && fail "imported while the program had the book"
[ "$(grep -cF "open in another program" "$work/night.err")" = 1 ] || fail "told more than once: $(cat "$work/night.err")"
t send-keys -t "$target" Escape
expect_exit 0
wait_until "the import after Esc" entry_for 59.06 58.89

# A recovery journal beside the book: told once, no import until it goes.
cp "$book/varnatek.dat" "$book/varnatek.jnl"
run_text 2 | write_in_place "$stats"
wait_until "the watch to tell of the journal" told night \
  "a recovery journal (varnatek.jnl) waits beside the book: start varnatek to take it up or drop it; the import waits until then"
# Waits the watch's retries several times over; nothing may land meanwhile.
for i in $(seq 10); do
  entry_for 58.89 58.88 && fail "imported with the journal waiting"
  sleep 0.1
done
rm "$book/varnatek.jnl"
wait_until "the import once the journal is dropped" entry_for 58.89 58.88
[ "$(grep -cF "recovery journal" "$work/night.err")" = 1 ] || fail "told more than once: $(cat "$work/night.err")"
stop_watch INT

# A publish that fails is told in one line, and the watch goes on.
echo "not a folder" >"$work/afile"
start_watch failing --publish afile night/book
wait_for_watching failing
[ "$(grep -c "cannot publish into" "$work/failing.err")" = 1 ] || fail "the failed publish: $(cat "$work/failing.err")"
run_text 3 | write_by_rename "$stats"
wait_until "the import after a failed publish" entry_for 58.88 58.87
told_twice() { [ "$(grep -c "cannot publish into" "$work/failing.err")" = 2 ]; }
wait_until "the second publish to fail" told_twice
stop_watch HUP
[ "$(cat "$work/afile")" = "not a folder" ] || fail "the file named as OUT_DIR changed"

# --publish without --watch: the import, then the site of the saved book.
plain=$(sample plain)
run_import "$work/out" --publish plain-site --title "One run" plain/book
[ "$status" = 0 ] || fail "import --publish: status $status: $(cat "$work/err")"
grep -qF $'1 INT\tBorek\tDNF\t1:01.33' "$work/out" || fail "import --publish did not import"
grep -qF "1:01.33" "$work/plain-site/level/01.html" || fail "the import's time is not on the level's page"
grep -qF "One run" "$work/plain-site/index.html" || fail "the title was not used"

# Before the game's first write: told as a wait, not as a file that cannot be
# read; the first run is then imported.
fresh=$(sample fresh)
rm "$work/fresh/stats.txt"
start_watch fresh fresh/book
wait_for_watching fresh
[ "$(cat "$work/fresh.err")" = "varnatek: waiting for the game to write fresh/stats.txt
varnatek: watching fresh/stats.txt for changes; TERM, INT or HUP ends the watch" ] ||
  fail "before the first write the watch said: $(cat "$work/fresh.err")"
sed -e "s/00:59:56    Ayla/00:58:89    Ayla/" "$src/examples/game/stats.txt" | write_by_rename "$work/fresh/stats.txt"
first_run() { grep -qF $'\t1 INT\tAyla\t59.06\t58.89\timport' "$fresh/varnatek.log"; }
wait_until "the first run's import" first_run
# A file there that cannot be read (a link to nothing) is told as such.
ln -sf nowhere "$work/fresh/stats.txt"
wait_until "the unreadable file to be told" grep -qF "varnatek: cannot read fresh/stats.txt: " "$work/fresh.err"
stop_watch TERM
[ "$(grep -c "waiting for the game" "$work/fresh.err")" = 1 ] || fail "the wait told again: $(cat "$work/fresh.err")"

# What stops it from starting: status 2 at once, one line, nothing written.
alone=$(sample alone)
mv "$alone/varnatek.dat" "$alone/varnatek.jnl"
before=$(snapshot "$alone")
refused() {
  local want=$1
  shift
  run_import "$work/out" "$@"
  [ "$status" = 2 ] || fail "$*: status $status, expected 2"
  [ "$(cat "$work/err")" = "varnatek: $want" ] || fail "$*: said $(cat "$work/err")"
}
refused "no book saved in alone/book yet: start varnatek to take up its recovery journal or drop it" --watch alone/book
[ "$(snapshot "$alone")" = "$before" ] || fail "the directory with only a journal changed"
refused "cannot watch gone/stats.txt in gone: No such file or directory" --watch --stats gone/stats.txt night/book
while read -r want args; do
  run_import "$work/out" $args
  [ "$status" = 2 ] || fail "$args: status $status, expected 2"
  head -n 1 "$work/err" | grep -qF -- "$want" || fail "$args: said $(cat "$work/err")"
done <<'CASES'
--dry-run --watch --dry-run night/book
--wait --watch --wait 5 night/book
--dry-run --publish site --dry-run night/book
--title --title x night/book
CASES
echo PASS
