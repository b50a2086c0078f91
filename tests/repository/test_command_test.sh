# The test command's summary, from its own functions over a real CTest run of
# a small hand-written test file: every test that did not run is named with
# its reason (GoogleTest's skip message, a script's "SKIP: " line, or none
# given), a failure is named and not taken for a skip, a build that warned is
# named, and the last line counts the rest. An unknown option is refused.
set -euo pipefail
src=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir "$work/build"
cat >"$work/build/CTestTestfile.cmake" <<'EOF'
add_test([=[Passes.Once]=] sh -c "exit 0")
add_test([=[Fails.Once]=] sh -c "echo '[  SKIPPED ] is only mentioned'; exit 1")
add_test([=[e2e.no_browser_test]=] sh -c "echo 'SKIP: chromium is not installed' >&2; exit 77")
set_tests_properties([=[e2e.no_browser_test]=] PROPERTIES SKIP_RETURN_CODE 77)
add_test([=[Every/Fault.Flush/Site  # GetParam() = 0x55aa10]=] sh -c "printf '%s\\n' 'Running 1 test' 'x_test.cpp:3: Skipped' 'the site is written without a flush' '[  SKIPPED ] Every/Fault.Flush/Site (0 ms)'")
set_tests_properties([=[Every/Fault.Flush/Site  # GetParam() = 0x55aa10]=] PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
add_test([=[e2e.quiet_test]=] sh -c "exit 77")
set_tests_properties([=[e2e.quiet_test]=] PROPERTIES SKIP_RETURN_CODE 77)
EOF
printf '%s\n' '[1/2] Building CXX object a.cpp.o' 'a.cpp:3:7: warning: unused variable' \
  '[2/2] Building CXX object b.cpp.o' 'b.cpp:9:1: warning: no return' >"$work/build/build.log"

# shellcheck source=scripts/test.sh
source "$src/scripts/test.sh"
ctest --test-dir "$work/build" -j 4 >"$work/build/ctest.log" 2>&1 || true
count_ctest "normal build" "$work/build" "$work/build/ctest.log"
count_warnings "normal build" "$work/build/build.log"
status=0
print_summary >"$work/summary" || status=$?

cat >"$work/expected" <<EOF
==
failed: normal build: 1 of 5 tests
3 tests did not run:
  normal build: e2e.no_browser_test: chromium is not installed
  normal build: Every/Fault.Flush/Site: the site is written without a flush
  normal build: e2e.quiet_test: no reason given
warned: normal build: 2 compiler warnings (in $work/build/build.log)
1 passed, 1 failed
EOF
diff "$work/expected" "$work/summary" || fail "the summary differs (above)"
[ "$status" = 1 ] || fail "print_summary returned $status with a failed test"

# An option the command does not know runs nothing.
status=0
bash "$src/scripts/test.sh" --fast >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 2 ] || fail "--fast: status $status, expected 2"
grep -qxF "Usage: scripts/test.sh [--quick]" "$work/err" || fail "--fast: no usage line: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "--fast ran something: $(cat "$work/out")"

echo "PASS: test_command_test"
