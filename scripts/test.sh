#!/usr/bin/env bash
# Builds and runs every test four times: in the normal build, in the
# AddressSanitizer + UndefinedBehaviorSanitizer build, in the ThreadSanitizer
# build and in a build by clang++, then runs each fuzz target briefly. Every
# stage runs even when one before it failed. The summary at the end names
# every failure, every test that did not run with its reason, and every build
# that printed a compiler warning; the last line counts the tests of all
# stages, "N passed, N failed", and the status is 1 when any failed. Installs
# the Debian packages it needs when they are missing, and names them to the
# tests (VARNATEK_INSTALLED): a test that skips where its tool is missing
# fails instead when the tool's package is one of them.
#
# With --quick, only the normal build and its tests, with only the packages
# those need (no browser, no clang): a developer's own loop. CI and the last
# check of a change run the whole.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/packages.sh
source "$root/scripts/packages.sh"
jobs=$(nproc 2>/dev/null || echo 2)
generator=(-G Ninja)

passed=0
failed=0
failures=()
skips=()
warnings=()

# count_failure WHAT: one failed test that is not a test of CTest (a build, a
# fuzz target).
count_failure() {
  failed=$((failed + 1))
  failures+=("$1")
}

# skip_reasons DIR LOG: for each test that CTest's summary in LOG lists as not
# run, "NAME: REASON", with the reason from the test's output in DIR's
# Testing/Temporary/LastTest.log: GoogleTest's skip message (the line after
# "FILE:LINE: Skipped") or a script's own "SKIP: " line. A parameterised
# test's name goes without CTest's "# GetParam() = ..." tail.
skip_reasons() {
  local dir=$1 log=$2
  sed -n '/^The following tests did not run:/,/^$/p' "$log" |
    sed -nE 's/^[[:space:]]+[0-9]+ - (.*) \(Skipped\)$/\1/p' |
    awk -v last="$dir/Testing/Temporary/LastTest.log" '
      function short(name) { sub(/[[:space:]]+# GetParam\(\) = .*$/, "", name); return name }
      { wanted[$0] = 1; order[++n] = $0 }
      END {
        while ((getline line < last) > 0) {
          if (line ~ /^[0-9]+\/[0-9]+ Test: /) {
            name = line; sub(/^[0-9]+\/[0-9]+ Test: /, "", name)
            after_skipped = 0
          } else if (name in wanted && !(name in reason)) {
            if (after_skipped) { reason[name] = line; after_skipped = 0 }
            else if (line ~ /: Skipped$/) after_skipped = 1
            else if (line ~ /^SKIP: /) { sub(/^SKIP: /, "", line); reason[name] = line }
          }
        }
        for (i = 1; i <= n; i++)
          print short(order[i]) ": " (order[i] in reason ? reason[order[i]] : "no reason given")
      }'
}

# count_ctest NAME DIR LOG: adds the counts of CTest's summary in LOG, and
# the tests that did not run with their reasons; a run without a summary
# (CTest itself failed) counts as one failure.
count_ctest() {
  local name=$1 dir=$2 log=$3 summary total failures_here did_not_run=0 skip
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+$' "$log" | tail -n 1) || true
  if [ -z "$summary" ]; then
    count_failure "$name: no summary from ctest"
    return
  fi
  failures_here=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$summary")
  total=$(sed -E 's/.* out of ([0-9]+)$/\1/' <<<"$summary")
  # The tests CTest counts as not failed that did not run (GTEST_SKIP, or a
  # script's SKIP_RETURN_CODE).
  while IFS= read -r skip; do
    skips+=("$name: $skip")
    did_not_run=$((did_not_run + 1))
  done < <(skip_reasons "$dir" "$log")
  passed=$((passed + total - failures_here - did_not_run))
  failed=$((failed + failures_here))
  [ "$failures_here" = 0 ] || failures+=("$name: $failures_here of $total tests")
}

# count_warnings NAME LOG: notes a build whose output in LOG holds compiler
# warnings (only the files it compiled this time show theirs).
count_warnings() {
  local count
  count=$(grep -c 'warning: ' "$2") || true
  [ "$count" = 0 ] || warnings+=("$1: $count compiler warnings (in ${2#"$root"/})")
}

# run_build NAME DIR CMAKE_OPTION...: configures and builds DIR, then runs
# every test there.
run_build() {
  local name=$1 dir=$2
  shift 2
  echo "== $name"
  mkdir -p "$dir"
  if ! { cmake -S "$root" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null &&
    cmake --build "$dir" -j "$jobs" 2>&1 | tee "$dir/build.log"; }; then
    count_warnings "$name" "$dir/build.log"
    count_failure "$name: the build failed"
    return
  fi
  count_warnings "$name" "$dir/build.log"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" 2>&1 | tee "$dir/ctest.log" || true
  count_ctest "$name" "$dir" "$dir/ctest.log"
}

# run_fuzz_smoke: each fuzz target for a short, fixed number of runs over its
# seeds and kept findings; any finding fails the target and leaves its input
# in build/fuzz.
run_fuzz_smoke() {
  echo "== fuzz smoke run"
  local fuzz_build=$root/build/fuzz target_runs target
  mkdir -p "$fuzz_build"
  if ! { cmake -S "$root" -B "$fuzz_build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DVARNATEK_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null &&
    cmake --build "$fuzz_build" -j "$jobs" --target varnatek_fuzzers 2>&1 | tee "$fuzz_build/build.log"; }; then
    count_warnings "fuzz build" "$fuzz_build/build.log"
    count_failure "fuzz build: the build failed"
    return
  fi
  count_warnings "fuzz build" "$fuzz_build/build.log"
  for target_runs in store_file:8000 player_file:40000 statistics:4000 history:4000 key_stream:1500 replay:4000; do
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
}

# print_summary: the failures, the tests that did not run and why, the builds
# that warned, and last "N passed, N failed"; fails when any test failed.
print_summary() {
  local line
  echo "=="
  for line in "${failures[@]}"; do echo "failed: $line"; done
  if [ ${#skips[@]} -gt 0 ]; then
    [ ${#skips[@]} = 1 ] && echo "1 test did not run:" || echo "${#skips[@]} tests did not run:"
    for line in "${skips[@]}"; do echo "  $line"; done
  fi
  for line in "${warnings[@]}"; do echo "warned: $line"; done
  echo "$passed passed, $failed failed"
  [ "$failed" = 0 ]
}

main() {
  local quick=0
  case "${1:-}" in
    "") ;;
    --quick) quick=1 ;;
    *)
      echo "Usage: scripts/test.sh [--quick]" >&2
      exit 2
      ;;
  esac
  [ $# -le 1 ] || { echo "Usage: scripts/test.sh [--quick]" >&2; exit 2; }
  if [ "$quick" = 1 ]; then
    ensure_packages "${quick_test_packages[@]}"
    # A test whose tool was installed here fails where it would skip without it.
    export VARNATEK_INSTALLED="${quick_test_packages[*]}"
    run_build "normal build" "$root/build/release" -DVARNATEK_BENCH=ON
    print_summary
    return
  fi
  ensure_packages "${test_packages[@]}"
  export VARNATEK_INSTALLED="${test_packages[*]}"
  run_build "normal build" "$root/build/release" -DVARNATEK_BENCH=ON
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_build "sanitizer build" "$root/build/sanitize" -DVARNATEK_SANITIZE=ON
  # A race ends the program at once with a report and status 66, which fails
  # the test that ran it.
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    run_build "thread sanitizer build" "$root/build/tsan" -DVARNATEK_TSAN=ON
  # The other compiler Debian ships, with every test: its e2e tests add a
  # quarter of a minute to the build's one or two.
  run_build "clang build" "$root/build/clang" -DCMAKE_CXX_COMPILER=clang++ -DVARNATEK_BENCH=ON
  run_fuzz_smoke
  print_summary
}

# Sourced by the checks of the test command itself, which call its functions.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then main "$@"; fi
