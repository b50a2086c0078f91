#!/usr/bin/env bash
# Builds the benchmarks and the terminal measurement (RelWithDebInfo, as the
# release build), runs them all and prints one table: each figure of Varnatek
# beside a floor or a plain peer measured in the same run, as a ratio. Times
# are shown only as ratios (the machines are shared and noisy); the absolute
# figures go to the log beside the build.
#
#   bench/run.sh                      build in build/bench-report and run
#   bench/run.sh --prebuilt DIR       run what DIR already holds (the bench-report target)
#   bench/run.sh --keys N --starts N  fewer latency keys or start-ups, for a quick look
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/bench-report"
prebuilt=0
pty_options=()
while [ $# -gt 0 ]; do
  case $1 in
    --prebuilt) build=$2; prebuilt=1; shift 2 ;;
    --keys | --starts) pty_options+=("$1" "$2"); shift 2 ;;
    *) echo "usage: $0 [--prebuilt BUILD_DIR] [--keys N] [--starts N]" >&2; exit 2 ;;
  esac
done

if [ $prebuilt = 0 ]; then
  generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNATEK_BENCH=ON >/dev/null
  cmake --build "$build" --target varnatek varnatek_bench varnatek_pty_bench bench_echo_key bench_minimal_curses \
    bench_history bench_publish bench_watch bench_sync >/dev/null
fi

log="$build/bench-report.log"
csv="$build/bench-report.csv"
rows="$build/bench-report.tsv"
: >"$log"

echo "Running the benchmarks (about a minute)..." >&2
# The repetitions of all benchmarks interleaved at random, so that a burst of
# load on the shared machine falls on a figure and its floor alike.
"$build/bench/varnatek_bench" --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true \
  --benchmark_format=csv >"$csv" 2>>"$log"
cat "$csv" >>"$log"

# Ratios of medians: each benchmark over its floor or peer.
awk -F, -v OFS='\t' '
  function ns(value, unit) {
    return unit == "ms" ? value * 1e6 : unit == "us" ? value * 1e3 : unit == "s" ? value * 1e9 : value
  }
  /_median/ { name = $1; gsub(/"/, "", name); sub(/_median$/, "", name); t[name] = ns($3, $5) }
  function row(measure, bench, peer, peer_is, target,   ratio, result) {
    if (!(bench in t) || !(peer in t)) { print measure, "-", "-", peer_is, "-", target, "NOT MEASURED"; return }
    ratio = t[bench] / t[peer]
    result = target == "-" ? "-" : (ratio <= substr(target, 4) + 0 ? "held" : "MISSED")
    print measure, "-", "-", peer_is, sprintf("%.2f", ratio), target, result
  }
  END {
    row("FormatTime, one text", "BM_FormatTime", "BM_NumberTextFloor", "std::to_string of the number", "-")
    row("FormatResultCell, one cell", "BM_FormatResultCell", "BM_NumberTextFloor", "std::to_string of the number", "-")
    row("DrawPlayerView into a Screen", "BM_DrawPlayerView", "BM_FillScreenFloor", "PrintAt of all 4000 cells", "-")
    row("DrawMultiplayerView, one level", "BM_DrawMultiplayerView/0", "BM_FillScreenFloor", "PrintAt of all 4000 cells", "-")
    row("DrawMultiplayerView, internal totals", "BM_DrawMultiplayerView/90", "BM_FillScreenFloor", "PrintAt of all 4000 cells", "-")
    row("RankLevel", "BM_RankLevel", "BM_RankingSortPeer", "std::stable_sort of the 100 rows", "-")
    row("OrderPlayers", "BM_OrderPlayers", "BM_OrderPlayersSortPeer", "std::stable_sort of rows 10 to 99", "-")
    row("ImportStatistics, 10 MB file", "BM_ImportStatistics", "BM_LineLoopFloor", "fgets of its 80-byte lines", "<= 1.5")
    row("Export of a full book to CSV, in the process", "BM_ExportPlayers/0", "BM_ExportWriteFloor/0", "one fwrite of the same bytes", "<= 3.0")
    row("Export of a full book to JSON, in the process", "BM_ExportPlayers/1", "BM_ExportWriteFloor/1", "one fwrite of the same bytes", "<= 3.0")
    row("Export of a full book to CSV, in the process", "BM_ExportPlayers/0", "BM_ExportNumbersPeer", "std::to_chars of its 9000 times alone", "-")
    row("varnatek export, the whole process", "BM_ExportProcess/real_time", "BM_CatProcessPeer/real_time", "cat of a file of the same size", "-")
    row("Save at Esc with its history, 3 typed times", "BM_SaveWithHistory/real_time", "BM_SaveWithoutHistory/real_time", "the same save without the history", "-")
    row("varnatek publish, 100 x 90 book, 10,000 history entries", "BM_PublishSite", "BM_PublishFloor",
      "the same bytes into as many files, each to a temporary name and renamed", "<= 3.0")
  }' "$csv" >"$rows"

echo "Running the program on a pty (about a minute)..." >&2
status=0
"$build/bench/varnatek_pty_bench" "$build/varnatek" "$build/bench/bench_echo_key" \
  "$build/bench/bench_minimal_curses" "${pty_options[@]}" >>"$rows" 2>>"$log" || status=$?

echo "Reading a history of 100,000 entries beside grep..." >&2
history_dir=$(mktemp -d)
{ "$build/bench/bench_history" make 100000 "$history_dir" &&
  "$build/bench/bench_history" measure "$build/varnatek" "$history_dir" Dagny; } >>"$rows" 2>>"$log" ||
  status=$?
rm -rf "$history_dir"

echo "Reading a history of 60 MB: the time beside grep, and the peak memory..." >&2
history_dir=$(mktemp -d)
{ "$build/bench/bench_history" make 950000 "$history_dir" &&
  "$build/bench/bench_history" measure "$build/varnatek" "$history_dir" Dagny 11 &&
  "$build/bench/bench_history" peak "Peak RSS, varnatek history --player, 60 MB history (KB)" 65536 \
    "$build/varnatek" history --player Dagny "$history_dir" &&
  "$build/bench/bench_history" peak "Peak RSS, varnatek publish, 60 MB history (KB)" 65536 \
    "$build/varnatek" publish "$history_dir/site" "$history_dir" &&
  "$build/bench/bench_publish" "$build/varnatek" "$history_dir"; } >>"$rows" 2>>"$log" ||
  status=$?
rm -rf "$history_dir"

echo "Merging two 60 MB histories beside sort -m, and the peak memory..." >&2
history_dir=$(mktemp -d)
{ "$build/bench/bench_history" make 950000 "$history_dir" &&
  "$build/bench/bench_history" merge "$build/varnatek" "$history_dir"; } >>"$rows" 2>>"$log" || status=$?
rm -rf "$history_dir"

echo "Runs landing under varnatek import --watch, beside a plain import..." >&2
"$build/bench/bench_watch" "$build/varnatek" "$root/examples/game" >>"$rows" 2>>"$log" || status=$?

echo "A sync with nothing to do beside git fetch and git push..." >&2
if command -v git >/dev/null 2>&1; then
  "$build/bench/bench_sync" "$build/varnatek" >>"$rows" 2>>"$log" || status=$?
else
  echo "SKIP: git is missing; the sync is not measured" >&2
fi

cpu=$(grep -m1 '^model name' /proc/cpuinfo | sed 's/^model name[[:space:]]*:[[:space:]]*//')
echo "Measured on $(nproc) processors, ${cpu:-an unknown CPU}, $(date +%Y-%m-%d)."
echo
echo "| Measure | Varnatek | Floor or peer | The floor or peer is | Ratio | Target | Result |"
echo "|---|---:|---:|---|---:|---|---|"
awk -F'\t' '{ printf "| %s | %s | %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, $5, $6, $7 }' "$rows"
echo
echo "Absolute figures: $log" >&2
if [ $status != 0 ]; then
  echo "Some figures could not be taken; see $log" >&2
  exit $status
fi
