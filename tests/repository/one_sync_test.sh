# Every flush to the disk in the program goes through the one sync function
# of src/files/file_io.cpp, which the tests replace to see every writer's
# flushes (tests/faults/sync_order_test.cpp): no other source calls a sync
# of the C library itself.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)

found=$(cd "$root/src" && grep -rnE '(^|[^A-Za-z_])(fsync|fdatasync|syncfs|sync_file_range|msync)[[:space:]]*\(' \
  --include='*.cpp' --include='*.h' . | grep -v '^\./files/file_io\.cpp:') || true
if [ -n "$found" ]; then
  printf 'FAIL: a flush to the disk outside SyncFile and SyncDirectory:\n%s\n' "$found" >&2
  exit 1
fi
grep -q 'SyncFunction g_sync = ::fsync;' "$root/src/files/file_io.cpp" || {
  echo "FAIL: file_io.cpp no longer holds the one sync function" >&2
  exit 1
}
echo "PASS: one_sync_test"
