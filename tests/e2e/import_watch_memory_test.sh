# varnatek import --watch --publish over a game night keeps no more than one
# publish needs: after many import-and-publish cycles its resident memory is
# no more than the peak it had after its first publish. The helper threads
# that build each publish's pages once left an arena each that only grew.
# VARNATEK_WATCH_CYCLES sets how many cycles (default 60; 2000 for a night).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/import_lib.sh"
source "$(dirname "$0")/import_watch_lib.sh"
[ -n "$src" ] || fail "the source directory is needed for the sample game"
# A sanitizer's allocator keeps freed memory on purpose.
if grep -qaE '__(asan|tsan|msan)_init' "$bin"; then skip "a sanitizer build keeps freed memory by design"; fi
cycles=${VARNATEK_WATCH_CYCLES:-60}

book=$(sample night)
stats=$work/night/stats.txt
start_watch night --publish site night/book
wait_for_watching night
kib() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$watch/status"; }
published() { [ "$(grep -c '^varnatek: published' "$work/night.err")" -ge "$1" ]; }

# Ayla's level 1 one hundredth better with every run, from 58.99 down.
run_with() {
  local t=$((5899 - $1))
  sed -e "s/00:59:56    Ayla/$(printf '00:%02d:%02d' $((t / 100)) $((t % 100)))    Ayla/" \
    "$src/examples/game/stats.txt" | write_by_rename "$stats"
}
run_with 0
wait_until "the first run's publish" published 2
peak=$(kib VmHWM)
for ((k = 1; k <= cycles; k++)); do
  run_with "$k"
  wait_until "run $k's publish" published $((k + 2))
  if [ $((k % 100)) = 0 ]; then echo "cycle $k: resident $(kib VmRSS) kB, peak $(kib VmHWM) kB"; fi
done
rss=$(kib VmRSS)
echo "after $cycles cycles: resident $rss kB; peak after the first publish $peak kB, now $(kib VmHWM) kB"
[ "$rss" -le "$peak" ] || fail "resident memory grew to $rss kB over $cycles cycles, past the first publish's peak of $peak kB"
stop_watch TERM
pass
