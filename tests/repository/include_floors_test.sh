# The floors of the sources hold on this tree, and the check that says so
# catches an include planted one floor up, a skip up to the tty or ncurses,
# and a folder that has no floor, each planted alone in a copy of src/.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
check=$root/scripts/check-floors.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$check" "$root/src" || fail "the sources' includes go up a floor"

# Any header of a folder, so that renames elsewhere leave this test alone.
header_in() {
  local found
  found=$(cd "$root/src" && find "$1" -maxdepth 1 -name '*.h' | sort | head -n 1)
  [ -n "$found" ] || fail "no header in src/$1"
  echo "$found"
}

# One plant a line: the folder whose first header gets the line, then the
# line, separated by "|".
plants=(
  "files|#include \"$(header_in book)\""
  "files|#include \"$(header_in times)\""
  "times|#include \"$(header_in files)\""
  "times|#include \"$(header_in book)\""
  "terminal|#include \"$(header_in times)\""
  "book|#include \"$(header_in exchange)\""
  "book|#include \"../$(header_in views)\""
  "exchange|#include \"$(header_in terminal)\""
  "views|#include \"$(header_in app)\""
  "views|#include \"terminal/tty/terminal.h\""
  "app|  #  include \"terminal/tty/terminal.h\"  // a comment after it"
  "terminal|#include <curses.h>"
  "views|#include <ncursesw/curses.h>"
  "app|#include <term.h>"
)

copy=$work/src
cp -r "$root/src" "$copy"
for plant in "${plants[@]}"; do
  folder=${plant%%|*}
  text=${plant#*|}
  file=$(header_in "$folder")
  echo "$text" >>"$copy/$file"
  if out=$("$check" "$copy" 2>&1); then fail "no complaint about $text in $file"; fi
  grep -qF "$file:" <<<"$out" || fail "the complaint about $text does not name $file: $out"
  cp "$root/src/$file" "$copy/$file"
done
"$check" "$copy" || fail "the copy of src/ does not pass once the plants are gone"

# A folder nobody gave a floor.
mkdir "$copy/journal"
echo '#include "book/book.h"' >"$copy/journal/journal.h"
if out=$("$check" "$copy" 2>&1); then fail "a folder without a floor passed"; fi
grep -qF "src/journal/ has no floor" <<<"$out" || fail "the complaint does not name the new folder: $out"

echo "PASS: include_floors_test"
