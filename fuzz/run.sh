#!/usr/bin/env bash
# Runs one fuzz target over its seeds and kept findings, with the options
# that target needs. New inputs go to the corpus directory given; any
# further arguments go to libFuzzer (-runs=, -max_total_time=, -jobs=, ...).
#
#   fuzz/run.sh <fuzz-build-dir> <store_file|player_file|statistics|history|key_stream|replay> <corpus-dir> [options]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 3 ]; then
  sed -n '2,6p' "$0" >&2
  exit 2
fi
build=$1 target=$2 corpus=$3
shift 3

seeds=("$root/fuzz/corpus/$target")
[ -d "$root/fuzz/regressions/$target" ] && seeds+=("$root/fuzz/regressions/$target")
options=(-timeout=20)
case $target in
  store_file)
    seeds+=("$root/examples/game/book")
    options+=(-max_len=39500) ;;  # a little past the full store file
  player_file)
    options+=(-max_len=4096) ;;
  statistics)
    # The sample statistics file, alone in a directory of its own.
    mkdir -p "$build/seeds/statistics"
    cp "$root/examples/game/stats.txt" "$build/seeds/statistics/"
    seeds+=("$build/seeds/statistics")
    options+=(-max_len=8192) ;;
  history)
    # The sample game's history, alone in a directory of its own.
    mkdir -p "$build/seeds/history"
    cp "$root/examples/game/book/varnatek.log" "$build/seeds/history/"
    seeds+=("$build/seeds/history")
    options+=(-max_len=8192) ;;
  key_stream)
    options+=(-dict="$root/fuzz/keys.dict" -max_len=1024) ;;
  replay)
    options+=(-max_len=512) ;;  # past the most saves the harness makes
  *)
    echo "no such fuzz target: $target" >&2
    exit 2 ;;
esac
mkdir -p "$corpus"
exec "$build/fuzz/fuzz_$target" "$corpus" "${seeds[@]}" "${options[@]}" "$@"
