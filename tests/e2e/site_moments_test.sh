# Two runs imported within one second are two saves, told apart by their
# moments to the millisecond: book.json, the feed and history.html show two
# falls, the second "was" the first. (When this machine is too busy for two
# imports in one second, the pair is tried again.)
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/import_lib.sh"

# stats NAME TIME: a statistics file with one run on 1 INT.
stats() {
  printf 'Game statistics\n===============\n\nBest times.\nTimes are minutes:seconds:hundredths.\n'
  printf 'Players: 6\nLevels: 54\n\nLevel 1\n    %s    %s\n' "$2" "$1"
}

# seconds_of LINE: the moment's text up to its seconds.
seconds_of() { cut -f1 | cut -c1-19; }

same_second=
for attempt in $(seq 1 20); do
  book=$(sample "game$attempt")
  game=$(dirname "$book")
  stats Eero 00:58:00 >"$game/stats.txt"
  "$bin" import "$book" </dev/null >/dev/null 2>"$work/err" || fail "the first import: $(cat "$work/err")"
  stats Cosmin 00:57:00 >"$game/stats.txt"
  "$bin" import "$book" </dev/null >/dev/null 2>"$work/err" || fail "the second import: $(cat "$work/err")"
  first=$(grep -F $'\t1 INT\tEero\t' "$book/varnatek.log" | tail -n 1)
  second=$(grep -F $'\t1 INT\tCosmin\t' "$book/varnatek.log" | tail -n 1)
  [ -n "$first" ] && [ -n "$second" ] || fail "the imports wrote no entries: $(tail -n 3 "$book/varnatek.log")"
  if [ "$(seconds_of <<<"$first")" = "$(seconds_of <<<"$second")" ]; then
    same_second=yes
    break
  fi
done
[ -n "$same_second" ] || skip "no two imports landed in one second in 20 tries on this busy machine"
[ "$(cut -f1 <<<"$first")" != "$(cut -f1 <<<"$second")" ] || fail "two saves share a moment: $first / $second"
grep -E $'^[0-9-]{10}T[0-9:]{8}\\.[0-9]{3}[+-][0-9]{2}:[0-9]{2}\t' <<<"$second" >/dev/null ||
  fail "no millisecond in $second"

"$bin" publish "$work/site" "$book" </dev/null 2>"$work/err" || fail "the publish: $(cat "$work/err")"
data=$work/site/book.json
grep -F '"name":"Eero","time":5800,' "$data" >/dev/null || fail "book.json lost Eero's record: $(grep -F '"number":1,' "$data" | head -3)"
grep -F '"name":"Cosmin","time":5700,"was_player":"eero","was_name":"Eero","was_time":5800}' "$data" >/dev/null ||
  fail "book.json's fall of Cosmin was not Eero's 58.00"
grep -F '<title>1 INT: Eero 58.00</title>' "$work/site/feed.atom" >/dev/null || fail "the feed lost Eero's record"
grep -F '<summary>1 INT: Cosmin 57.00, was Eero 58.00' "$work/site/feed.atom" >/dev/null ||
  fail "the feed's fall of Cosmin was not Eero's 58.00"
ids=$(grep -c '<id>tag:.*level-1:' "$work/site/feed.atom" || true)
[ "$(grep -o '<id>[^<]*level-1:[^<]*</id>' "$work/site/feed.atom" | sort -u | wc -l)" = "$ids" ] ||
  fail "two falls of 1 INT share a feed id"
# history.html: a row each, Cosmin's naming Eero's 58.00 as the record before.
falls=$(grep -F 'level/01.html' "$work/site/history.html" | grep -F '<tr>' || true)
grep -F '>57.00<' <<<"$falls" | grep -F '>Cosmin<' | grep -F 'Eero 58.00' >/dev/null ||
  fail "history.html's fall of Cosmin was not Eero's 58.00: $falls"
grep -F '>58.00<' <<<"$falls" | grep -F '>Eero<' >/dev/null || fail "history.html lost Eero's record: $falls"
pass
