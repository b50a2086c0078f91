# The process's umask is never changed: reading it with umask() sets it for a
# moment, and a file another thread creates in that moment gets the wrong
# rights. So umask( is called nowhere in the sources but in the one function
# that reads it at start, before any thread. The check also catches a call
# planted in a copy of src/.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Every call of umask in the tree below $1 outside RememberProcessUmask, as
# FILE:LINE: text (comments left out).
stray_calls() {
  local file
  while IFS= read -r file; do
    awk -v file="${file#"$1"/}" '
      /^[a-zA-Z].*RememberProcessUmask\(\) \{/ { inside = 1 }
      { code = $0; sub(/\/\/.*/, "", code) }
      code ~ /umask[ \t]*\(/ && !inside { print file ":" FNR ": " $0 }
      inside && /^}/ { inside = 0 }
    ' "$file"
  done < <(find "$1" -name '*.cpp' -o -name '*.h' | sort)
}

found=$(stray_calls "$root/src")
[ -z "$found" ] || fail "umask called outside RememberProcessUmask:
$found"

cp -r "$root/src" "$work/src"
echo 'static const unsigned planted = ::umask(0);' >>"$work/src/book/journal.cpp"
found=$(stray_calls "$work/src")
[ "$found" = "book/journal.cpp:$(wc -l <"$work/src/book/journal.cpp"): static const unsigned planted = ::umask(0);" ] ||
  fail "the planted call was not found: $found"

echo "PASS: umask_test"
