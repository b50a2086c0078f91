#!/usr/bin/env bash
# Builds and runs every test three times: in the normal build, in the
# AddressSanitizer + UndefinedBehaviorSanitizer build and in the
# ThreadSanitizer build, then runs each fuzz target briefly. Every stage runs
# even when one before it failed; the last line counts the tests of all of
# them, "N passed, N failed", and the status is 1 when any failed. Installs
# the Debian packages it needs when they are missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/packages.sh
source "$root/scripts/packages.sh"
ensure_packages "${test_packages[@]}"
jobs=$(nproc 2>/dev/null || echo 2)
generator=(-G Ninja)

passed=0
failed=0
skipped=0
failures=()

# count_failure WHAT: one failed test that is not a test of CTest (a build, a
# fuzz target).
count_failure() {
  failed=$((failed + 1))
  failures+=("$1")
}

# count_ctest NAME LOG: adds the counts of CTest's summary in LOG; a run
# without a summary (CTest itself failed) counts as one failure.
count_ctest() {
  local name=$1 log=$2 summary total failures_here did_not_run
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+$' "$log" | tail -n 1) || true
  if [ -z "$summary" ]; then
    count_failure "$name: no summary from ctest"
    return
  fi
  failures_here=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$summary")
  total=$(sed -E 's/.* out of ([0-9]+)$/\1/' <<<"$summary")
  # The tests CTest counts as not failed but did not run (GTEST_SKIP).
  did_not_run=$(sed -n '/^The following tests did not run:/,/^$/p' "$log" | grep -cE '^[[:space:]]+[0-9]+ - .*\(Skipped\)$') || true
  passed=$((passed + total - failures_here - did_not_run))
  failed=$((failed + failures_here))
  skipped=$((skipped + did_not_run))
  [ "$failures_here" = 0 ] || failures+=("$name: $failures_here of $total tests")
}

# run_build NAME DIR CMAKE_OPTION...: configures and builds DIR, then runs
# every test there.
run_build() {
  local name=$1 dir=$2
  shift 2
  echo "== $name"
  if ! { cmake -S "$root" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null &&
    cmake --build "$dir" -j "$jobs"; }; then
    count_failure "$name: the build failed"
    return
  fi
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" 2>&1 | tee "$dir/ctest.log" || true
  count_ctest "$name" "$dir/ctest.log"
}

run_build "normal build" "$root/build/release" -DVARNATEK_BENCH=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_build "sanitizer build" "$root/build/sanitize" -DVARNATEK_SANITIZE=ON
# A race ends the program at once with a report and status 66, which fails
# the test that ran it.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  run_build "thread sanitizer build" "$root/build/tsan" -DVARNATEK_TSAN=ON

echo "== fuzz smoke run"
# Each fuzz target for a short, fixed number of runs over its seeds and kept
# findings; any finding fails the target and leaves its input in build/fuzz.
fuzz_build=$root/build/fuzz
if cmake -S "$root" -B "$fuzz_build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DVARNATEK_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null &&
  cmake --build "$fuzz_build" -j "$jobs" --target varnatek_fuzzers; then
  for target_runs in store_file:8000 player_file:40000 statistics:4000 history:4000 key_stream:1500; do
    target=${target_runs%%:*}
    rm -rf "$fuzz_build/smoke/$target"
    if "$root/fuzz/run.sh" "$fuzz_build" "$target" "$fuzz_build/smoke/$target" -runs="${target_runs#*:}" \
      -max_total_time=30 -artifact_prefix="$fuzz_build/finding-$target-" >"$fuzz_build/smoke-$target.log" 2>&1; then
      passed=$((passed + 1))
      grep -h '^Done' "$fuzz_build/smoke-$target.log" | sed "s/^/$target: /"
    else
      tail -n 40 "$fuzz_build/smoke-$target.log"
      echo "fuzz target $target found a fault; its input is in $fuzz_build/finding-$target-*" >&2
      count_failure "fuzz target $target"
    fi
  done
else
  count_failure "fuzz build: the build failed"
fi

echo "=="
for failure in "${failures[@]}"; do echo "failed: $failure"; done
[ "$skipped" = 0 ] || echo "$skipped tests did not run (skipped where the build cannot give them what they need)"
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
