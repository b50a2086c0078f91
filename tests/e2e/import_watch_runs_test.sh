# varnatek import --watch --publish follows a game night: twelve runs, the
# statistics file rewritten in place in two pieces and replaced by a rename in
# turn; each run's better times are in the book and on the level's page within
# 3 s of the write, each change has one history entry and none comes twice,
# and each import's lines are headed by its time.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/import_lib.sh"
source "$(dirname "$0")/import_watch_lib.sh"
[ -n "$src" ] || fail "the source directory is needed for the sample game"

book=$(sample night)
stats=$work/night/stats.txt
site=$work/site
start_watch night --publish site --title "Game night" night/book
wait_for_watching night
[ -f "$site/level/01.html" ] || fail "the first import was not published"
grep -qF "Game night" "$site/index.html" || fail "the title was not used"
first_lines=$(wc -l <"$work/night.out")
first_entries=$(grep -c $'\timport$' "$book/varnatek.log")

in_book() { "$bin" export --level "$1" "$book" 2>/dev/null | grep -qF ",$2,$3,"; }
on_page() { grep -qF "$2" "$site/level/$1.html" 2>/dev/null; }
for k in $(seq 12); do
  since=$(date +%s%N)
  if [ $((k % 2)) = 1 ]; then
    run_text "$k" | write_in_place "$stats"
  else
    run_text "$k" | write_by_rename "$stats"
  fi
  h=$(printf %02d $((90 - k)))
  wait_within 3000 "run $k: Ayla's 58.$h in the book" in_book 1 Ayla "58$h"
  wait_within 3000 "run $k: Borek's 1:40.$h in the book" in_book 2 Borek "100$h"
  wait_within 3000 "run $k: 58.$h on the level's page" on_page 01 "58.$h"
  wait_within 3000 "run $k: 1:40.$h on the level's page" on_page 02 "1:40.$h"
done
stop_watch TERM

# One block per run, headed by the import's time as the history writes it.
tail -n +"$((first_lines + 1))" "$work/night.out" >"$work/runs.out"
headings=$(grep -cv $'\t' "$work/runs.out" || true)
[ "$headings" = 12 ] || fail "$headings blocks for 12 runs: $(cat "$work/runs.out")"
grep -v $'\t' "$work/runs.out" | grep -Evq '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}$' &&
  fail "a heading not in the history's form: $(grep -v $'\t' "$work/runs.out")"
grep -qF $'1 INT\tAyla\t58.89\t58.88' "$work/runs.out" || fail "the second run's change not printed"
# Every change printed is one history entry, none twice.
changes=$(grep -c $'\t' "$work/runs.out")
entries=$(($(grep -c $'\timport$' "$book/varnatek.log") - first_entries))
[ "$entries" = "$changes" ] || fail "$entries history entries for $changes changes"
dups=$(cut -f 2- "$book/varnatek.log" | sort | uniq -d)
[ -z "$dups" ] || fail "history entries twice: $dups"
for k in $(seq 12); do
  new=$(printf %02d $((90 - k)))
  n=$(grep -c $'\t1 INT\tAyla\t[^\t]*\t58.'"$new"$'\timport$' "$book/varnatek.log" || true)
  [ "$n" = 1 ] || fail "run $k: $n history entries for Ayla's 58.$new"
done
echo PASS
