#!/usr/bin/env bash
# The README's pictures of the two views, taken from the real binary: it is
# started under tmux at 80x50 on a copy of the sample game, I imports the
# sample's statistics, Right puts the cursor on the second player, and the
# player view, then (M) the multiplayer view are
# captured as text and, with their colours, as SVG pictures. Writes the texts
# into README.md after the picture markers and the pictures as
# doc/player-view.svg and doc/multiplayer-view.svg, or with --check only
# compares and fails (status 1, with the difference) when the README or a
# picture shows something else than the binary.
# Usage: scripts/capture-views.sh [--check] [BINARY]   (default build/release/varnatek)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check=0
if [ "${1:-}" = --check ]; then
  check=1
  shift
fi
bin=$(realpath "${1:-$root/build/release/varnatek}")
[ -x "$bin" ] || { echo "no program at $bin: build it first" >&2; exit 2; }
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 2; }

# The tests' terminal driver: a tmux server on a socket of its own, the
# pane, the waits, and the scratch directory $work, removed at the end.
source "$root/tests/e2e/lib.sh" "$bin" "$root"

# The pane as text, without the blanks that end its lines and its rows.
screen() { pane_text | sed 's/ *$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }
colours() { t capture-pane -p -e -t "$target" | perl "$root/scripts/screen-to-svg.pl"; }

cp -R "$root/examples/game" "$work/game"
start_in "$work" "'$bin' '$work/game/book'"
wait_for_text "Eero            Cosmin            Ayla"
t send-keys -t "$target" i
wait_for_text "Ayla            Borek            Cosmin"
# The cursor onto Borek, compared with Ayla.
t send-keys -t "$target" Right
wait_for_text "+02.27"
wait_for_text "Press 'H' for help"
screen >"$work/player"
colours >"$work/player-view.svg"
t send-keys -t "$target" M
wait_for_text " 5 Dagny"
screen >"$work/multiplayer"
colours >"$work/multiplayer-view.svg"
t send-keys -t "$target" C-c

# README.md with each marked block (a ``` block right after the marker line)
# replaced by its capture.
render() {
  awk -v player="$work/player" -v multiplayer="$work/multiplayer" '
    function emit(file,  line) { while ((getline line < file) > 0) print line; close(file) }
    skip == 1 && /^```$/ { skip = 2; next }
    skip == 2 { if (/^```$/) { print "```"; skip = 0 } ; next }
    { print }
    /^<!-- picture: player view -->$/ { print "```"; emit(player); skip = 1 }
    /^<!-- picture: multiplayer view -->$/ { print "```"; emit(multiplayer); skip = 1 }
  ' "$root/README.md"
}
render >"$work/README.md"
grep -q '^<!-- picture: player view -->$' "$root/README.md" &&
  grep -q '^<!-- picture: multiplayer view -->$' "$root/README.md" || {
  echo "README.md lacks the picture markers" >&2
  exit 1
}
status=0
for file in README.md doc/player-view.svg doc/multiplayer-view.svg; do
  new=$work/$(basename "$file")
  if [ "$check" = 1 ]; then
    if ! diff -u "$root/$file" "$new" >"$work/diff"; then
      head -n 40 "$work/diff"
      echo "$file differs from what the program shows; run scripts/capture-views.sh" >&2
      status=1
    fi
  else
    cp "$new" "$root/$file"
  fi
done
exit "$status"
