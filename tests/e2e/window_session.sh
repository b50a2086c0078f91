# The scripted session through every screen on a terminal of fewer than 50
# rows, beside a twin of the program on 80x50 that gets the same keys. After
# every key the small terminal must show rows of the twin's screen, in the
# screen's order, among them the rows the screen pins and the rows the user
# works on (the cursor with two level rows of context, a box, a help page),
# and the marks beside the level rows out of view. The exact layouts are the
# window's unit test's; here they are the rules a user sees: a ranking opened,
# or of another level or preset, starts at its first place; End shows its last
# ranked row at the terminal's bottom and goes no further. At the end both
# programs leave with Esc and must have written the same files.
# Sourced by the window_*_test.sh scripts after setting columns and rows.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/window_lib.sh"

: "${columns:?}" "${rows:?}"

make_game "$work/small"
make_game "$work/full"
start_program "$work/small/book" --size "${columns}x$rows"
start_twin "$work/full/book" 80 50

esc=$'\e'
sgr="$esc\\[[0-9;]*m"
# Both panes with their colours (small_e, full_e), and as text: no colours,
# no trailing blanks, and in the small one the marks (▲ ▼) read as the
# blanks they stand on (small_marked keeps them). One sed for both panes.
capture() {
  local all line k
  mapfile -t small_e < <(t capture-pane -e -p -t "$target")
  mapfile -t full_e < <(tf capture-pane -e -p -t "$full_target")
  mapfile -t all < <(printf '%s\n' "${small_e[@]}" "${full_e[@]}" | sed "s/$sgr//g; s/ *\$//")
  small_marked=("${all[@]:0:${#small_e[@]}}")
  full_lines=("${all[@]:${#small_e[@]}}")
  small_lines=()
  for ((k = 0; k < ${#small_marked[@]}; k++)); do
    line=${small_marked[k]//▲/ }
    line=${line//▼/ }
    small_lines[k]=${line%"${line##*[! ]}"}
  done
}

# shown[R] is the small pane's row (0-based) that shows the twin's row R, for
# the rows it shows: each small row is the next twin row with its text.
window_in_screen_order() {
  local k j=1
  shown=()
  ((${#full_lines[@]} == 50 && ${#small_lines[@]} == rows)) || return 1
  for ((k = 0; k < rows; k++)); do
    while ((j <= 50)) && [ "${full_lines[j - 1]}" != "${small_lines[k]}" ]; do j=$((j + 1)); done
    ((j <= 50)) || return 1
    shown[j]=$k
    j=$((j + 1))
  done
}
# The window in screen order, with the twin's rows given among its rows.
window_shows() {
  local r
  window_in_screen_order || return 1
  for r in "$@"; do [ -n "${shown[r]:-}" ] || return 1; done
}

# yellow_at CAPTURE TEXTS ROW TEXT: TEXT stands at the start of ROW (1-based,
# after at most one blank) of TEXTS, and in CAPTURE, the same rows with their
# colours, in the yellow of the cursor: the last colour change before it, on
# its row or one above (tmux carries a colour over from one row to the next,
# and a blank may come before the change).
yellow_at() {
  local -n lines=$1 texts=$2
  local row=$3 text=${4# } before last=""
  [[ ${texts[row - 1]} == "$text"* || ${texts[row - 1]} == " $text"* ]] || return 1
  before=${lines[row - 1]%%"$text"*}
  while [ -z "$last" ] && ((row >= 1)); do
    [[ $before =~ .*($esc\[[0-9\;]*m) ]] && last=${BASH_REMATCH[1]}
    row=$((row - 1))
    before=${lines[row - 1]:-}
  done
  [[ $last =~ [[\;]93m$ ]]
}
row_yellow() {
  local -n lines=$1
  [[ ${lines[$2 - 1]} == *"$esc[93m"* ]]
}

# settle WHAT TEST...: captures both panes and runs TEST until it holds, for
# 10 s.
settle() {
  local what=$1 deadline=$((SECONDS + 10))
  shift
  while ((SECONDS <= deadline)); do
    capture
    if "$@"; then return 0; fi
    sleep 0.02
  done
  echo "--- the 80x50 twin:" >&2
  printf '%s\n' "${full_lines[@]}" >&2
  echo "--- the ${columns}x$rows window:" >&2
  printf '%s\n' "${small_marked[@]}" >&2
  fail "after the last key, not $what"
}

always() { true; }
twin_has() { printf '%s\n' "${full_lines[@]}" | grep -F -- "$1" >/dev/null; }
twin_row_is() { [ "${full_lines[$1 - 1]}" = "$2" ]; }
# The small pane begins with the twin's first rows: the screen from its top.
from_top() {
  local k
  for ((k = 0; k < rows; k++)); do [ "${small_lines[k]}" = "${full_lines[k]}" ] || return 1; done
}
# The small pane ends with the twin's last row of content, or shows the
# screen from its top where it has room for all of it.
at_end() {
  local last=50
  while ((last > 1)) && [ -z "${full_lines[last - 1]}" ]; do last=$((last - 1)); done
  if ((last <= rows)); then from_top; else [ "${shown[last]:-}" = $((rows - 1)) ]; fi
}

# The player view: the names, the totals and the title pinned; the cursor's
# level label in yellow on both; two level rows of context on each side of
# it where the level rows go on; a mark beside the level rows out of view.
player_pins=(1 2 45 46 47 50)
cursor_row=0 first_level=0
level_label() {
  local level=$1
  if ((level < 54)); then printf '%2d INT' $((level + 1)); else printf '%2d OLP' $((level - 53)); fi
}
player_view_right() {
  local row=$((4 + cursor_row)) label r first=0 last=0
  label=$(level_label $((cursor_row + first_level)))
  yellow_at full_e full_lines "$row" "$label" || return 1
  local context=()
  for ((r = row - 2; r <= row + 2; r++)); do ((r >= 4 && r <= 43)) && context+=("$r"); done
  window_shows "${player_pins[@]}" "${context[@]}" || return 1
  yellow_at small_e small_lines $((shown[row] + 1)) "$label" || return 1
  for ((r = 3; r <= 44; r++)); do
    [ -n "${shown[r]:-}" ] || continue
    ((first == 0)) && first=$r
    last=$r
  done
  if ((first > 4)); then [[ ${small_marked[shown[first]]} == *▲ ]] || return 1; fi
  if ((first <= 4)); then [[ ${small_marked[shown[first]]} != *▲* ]] || return 1; fi
  if ((last < 43)); then [[ ${small_marked[shown[last]]} == *▼ ]] || return 1; fi
  return 0
}
check_player() { settle "the player view with the cursor on level row $((cursor_row + 1))" player_view_right; }
down() {
  key Down
  if ((cursor_row < 39)); then cursor_row=$((cursor_row + 1)); elif ((first_level < 50)); then first_level=$((first_level + 1)); fi
  check_player
}
up() {
  key Up
  if ((cursor_row > 0)); then cursor_row=$((cursor_row - 1)); elif ((first_level > 0)); then first_level=$((first_level - 1)); fi
  check_player
}
page_down() {
  key NPage
  if ((cursor_row + 20 <= 39)); then
    cursor_row=$((cursor_row + 20))
  else
    first_level=$((first_level + cursor_row + 20 - 39))
    ((first_level > 50)) && first_level=50
    cursor_row=39
  fi
  check_player
}
page_up() {
  key PPage
  if ((cursor_row > 20)); then
    cursor_row=$((cursor_row - 20))
  elif ((first_level >= 20)); then
    first_level=$((first_level - 20))
  elif ((first_level == 0)); then
    cursor_row=0
  else
    cursor_row=$((cursor_row + first_level - 20))
    ((cursor_row < 0)) && cursor_row=0
    first_level=0
  fi
  check_player
}

wait_for_program
wait_until "the twin to start" twin_running

key i
check_player
# Down past the band's edge, a page and on to the last level row, where the
# level rows scroll on the screen itself.
for ((k = 0; k < 20; k++)); do down; done
page_down
page_down
down
down

# A time typed at the last level row: the cursor row in view with each key.
key Enter
settle "the time entry" eval 'twin_has "0:00:00" && window_shows "${player_pins[@]}" 43'
for d in 1 2 3 4; do
  key "$d"
  settle "the time entry after $d" window_shows "${player_pins[@]}" 43
done
key 5
check_player
settle "the typed time" twin_has "1:23.45"

up
up
page_up
page_up
page_up
key Right
check_player
key Right
check_player
key Left
check_player

# A name typed: the box in view with each key.
key n
settle "the name box" eval 'twin_has "Name:" && window_shows "${player_pins[@]}" 12 13 14'
typed=""
for ch in Z e d; do
  key "$ch"
  typed+=$ch
  settle "the name box after $ch" eval 'twin_has "Name: $typed " && window_shows "${player_pins[@]}" 12 13 14'
done
key Enter
check_player
settle "the typed name" twin_has "Zed"

# Help in the player view: the whole page.
key h
settle "the player view's help" eval 'twin_row_is 12 "Ctrl-C: Exit without save" && window_shows {1..12}'
key q
check_player

# The multiplayer view: each ranking from its first place, End at its last
# ranked row, and the scroll keys between.
# The twin's heading (column 33 of the first row) reads HEADING.
heading_is() { [ "${full_lines[0]:32:${#1}}" = "$1" ] && [[ ${full_lines[0]:32+${#1}:1} == ?(" ") ]]; }
ranking_from_top() { heading_is "$1" && window_shows 1 && from_top; }
ranking_at_end() { window_shows 1 && at_end; }
key m
settle "the ranking of level 1 from its first place" ranking_from_top "1 INT"
for move in Down Down NPage Up; do
  key "$move"
  settle "the ranking after $move" window_shows 1
done
key End
settle "the ranking at its last row" ranking_at_end
key +
settle "the ranking of level 2 from its first place" ranking_from_top "2 INT"
key End
settle "level 2 at its last ranked row" ranking_at_end
twin_row_is 30 "$(printf '%s\n' "${full_lines[@]}" | grep -E '^[0-9 ][0-9] P' | tail -n 1)" ||
  fail "level 2 does not rank 30 players"
for move in NPage Down End; do
  key "$move"
  settle "level 2 still at its last ranked row after $move" ranking_at_end
done
key 1
settle "the ranking of another preset from its first place" ranking_from_top "2 INT"
key End
settle "the ranking at its last row" ranking_at_end
key h
settle "the multiplayer view's help" eval 'twin_row_is 7 "Ctrl-C: Exit without save" && window_shows {1..7}'
key q
settle "the ranking opened again from its first place" ranking_from_top "2 INT"
key -
settle "the ranking of level 1 from its first place" ranking_from_top "1 INT"

# The preset editor: its cursor (in yellow) in view, down to just past the
# terminal's height.
editor_row_right() { row_yellow full_e "$1" && window_in_screen_order && [ -n "${shown[$1]:-}" ] && row_yellow small_e $((shown[$1] + 1)); }
key a
settle "the preset editor" editor_row_right 1
for ((r = 2; r <= rows + 2; r++)); do
  key Down
  settle "the preset editor's cursor on row $r" editor_row_right "$r"
done
key Right
settle "the preset editor's right half" editor_row_right $((rows + 2))
for ((r = rows + 1; r >= rows - 1; r--)); do
  key Up
  settle "the preset editor's cursor on row $r" editor_row_right "$r"
done
key Enter
key Escape
settle "the ranking opened again from its first place" ranking_from_top "1 INT"
key x
wait_until "the level list" test -e "$work/full/book/ 0lvl.txt"
wait_until "the level list" test -e "$work/small/book/ 0lvl.txt"

key Escape
expect_exit 0
wait_until "the twin to end" twin_ended
# The histories alike but for when: the two programs save at their own
# moment, which may fall on either side of a second.
log=book/varnatek.log
for twin in full small; do
  [ -s "$work/$twin/$log" ] || fail "the $twin program wrote no history"
  cut -f2- "$work/$twin/$log" >"$work/$twin.entries"
done
diff "$work/full.entries" "$work/small.entries" >&2 || fail "the history differs from the one written on 80x50"
diff -r -x varnatek.log "$work/full" "$work/small" >&2 || fail "the files written differ from those written on 80x50"
pass
