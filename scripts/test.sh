#!/usr/bin/env bash
# Builds and runs every test twice: in the normal build and in the
# AddressSanitizer + UndefinedBehaviorSanitizer build, then runs each fuzz
# target briefly. Installs the Debian packages it needs when they are missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/packages.sh
source "$root/scripts/packages.sh"
ensure_packages "${test_packages[@]}"
jobs=$(nproc 2>/dev/null || echo 2)
generator=(-G Ninja)

run_build() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== normal build"
run_build "$root/build/release" -DVARNATEK_BENCH=ON
echo "== sanitizer build"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_build "$root/build/sanitize" -DVARNATEK_SANITIZE=ON
echo "== fuzz smoke run"
# Each fuzz target for a short, fixed number of runs over its seeds and kept
# findings; any finding fails the run and leaves its input in build/fuzz.
fuzz_build=$root/build/fuzz
cmake -S "$root" -B "$fuzz_build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DVARNATEK_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$fuzz_build" -j "$jobs" --target varnatek_fuzzers
for target_runs in store_file:8000 player_file:40000 statistics:4000 key_stream:1500; do
  target=${target_runs%%:*}
  rm -rf "$fuzz_build/smoke/$target"
  if ! "$root/fuzz/run.sh" "$fuzz_build" "$target" "$fuzz_build/smoke/$target" -runs="${target_runs#*:}" \
    -max_total_time=30 -artifact_prefix="$fuzz_build/finding-$target-" >"$fuzz_build/smoke-$target.log" 2>&1; then
    tail -n 40 "$fuzz_build/smoke-$target.log"
    echo "fuzz target $target found a fault; its input is in $fuzz_build/finding-$target-*" >&2
    exit 1
  fi
  grep -h '^Done' "$fuzz_build/smoke-$target.log" | sed "s/^/$target: /"
done
