# The scripted session through every screen on a terminal of fewer than 50
# rows, beside a twin of the program on 80x50 that gets the same keys. After
# every key the small terminal must show, row for row, the twin's rows that
# the window keeps: the screen's pinned rows, and a band of the others that
# holds the focus and has moved as little as it could. At the end both
# programs leave with Esc and must have written the same files.
# Sourced by the window_*_test.sh scripts after setting columns and rows.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/window_lib.sh"

: "${columns:?}" "${rows:?}"

make_game "$work/small"
make_game "$work/full"
start_program "$work/small/book" "" "$columns" "$rows"
start_twin "$work/full/book" 80 50

small_lines=()
full_lines=()
# The panes as lines without trailing blanks; the marks (▲ ▼) of the small
# one read as the blanks they stand on.
capture() {
  mapfile -t small_lines < <(t capture-pane -p -t "$target" | sed 's/▲/ /g; s/▼/ /g; s/ *$//')
  mapfile -t full_lines < <(tf capture-pane -p -t "$full_target" | sed 's/ *$//')
}

# The window's model: the screen row its band starts at (top), and the rows
# it shows for the pinned rows and the focus of the screen at hand.
top=1
expected=()
fit() {
  local pins=" $1 " focus_first=$2 focus_last=$3 r i start=0 count
  local free=()
  for ((r = 1; r <= 50; r++)); do [[ $pins == *" $r "* ]] || free+=("$r"); done
  count=$(($(wc -w <<<"$1")))
  band=$((rows - count))
  while ((start < ${#free[@]} && free[start] < top)); do start=$((start + 1)); done
  ((start > ${#free[@]} - band)) && start=$((${#free[@]} - band))
  if ((focus_first > 0)); then
    local first=-1 last=-1
    for ((i = 0; i < ${#free[@]}; i++)); do
      if ((free[i] >= focus_first && free[i] <= focus_last)); then
        ((first < 0)) && first=$i
        last=$i
      fi
    done
    if ((first >= 0)); then
      ((last >= start + band)) && start=$((last - band + 1))
      ((first < start)) && start=$first
    fi
  fi
  band_start=$start
  free_rows=("${free[@]}")
  top=${free[start]}
  expected=()
  for ((r = 1; r <= 50; r++)); do
    if [[ $pins == *" $r "* ]] || ((r >= free[start] && r <= free[start + band - 1])); then expected+=("$r"); fi
  done
}

# The small pane shows the twin's rows that the model expects.
window_shows_expected() {
  capture
  local k
  ((${#full_lines[@]} == 50)) || return 1
  for ((k = 0; k < rows; k++)); do
    [ "${small_lines[k]:-}" = "${full_lines[expected[k] - 1]:-}" ] || return 1
  done
}

# check PINS FOCUS_FIRST FOCUS_LAST FULL_READY...: waits for the twin to
# show its state (FULL_READY, a command), then for the window.
check() {
  local pins=$1 focus_first=$2 focus_last=$3
  shift 3
  wait_until "the 80x50 twin: $*" "$@"
  fit "$pins" "$focus_first" "$focus_last"
  if ! (wait_until "the window onto rows ${expected[*]}" window_shows_expected) 2>/dev/null; then
    capture
    echo "expected rows: ${expected[*]}" >&2
    diff <(for r in "${expected[@]}"; do echo "${full_lines[r - 1]}"; done) <(printf '%s\n' "${small_lines[@]}") >&2 || true
    fail "the window does not show the pinned rows and the focus"
  fi
}

full_has() { twin_text | grep -F -- "$1" >/dev/null; }
# Row N of the twin starts with TEXT, and TEXT is in the yellow of the
# cursor: the last colour set before it (tmux carries a colour over from one
# row to the next, and a blank may come before the change).
full_yellow() {
  local row=$1 text=${2# }
  tf capture-pane -p -t "$full_target" | sed -n "${row}p" | grep -E -- "^ ?$text" >/dev/null || return 1
  tf capture-pane -e -p -t "$full_target" | sed -n "1,${row}p" | sed "${row}s/${text}.*//" |
    grep -o $'\e\\[[0-9;]*m' | tail -n 1 | grep -E '(^|[[;])93m' >/dev/null
}
# Row N of the twin holds the cursor's yellow at all.
full_row_yellow() { tf capture-pane -e -p -t "$full_target" | sed -n "${1}p" | grep -F -- $'\e[93m' >/dev/null; }
always() { true; }

player_pins="1 2 45 46 47 50"
level_label() {
  local level=$1
  if ((level < 54)); then printf '%2d INT' $((level + 1)); else printf '%2d OLP' $((level - 53)); fi
}

# The player view: the cursor's level label in yellow on its row.
cursor_row=0 first_level=0
# Level rows (4 to 43) hidden above or below the band are marked in its
# first or last row's last column; the blank rows 3 and 44 need no mark.
check_player() {
  local row=$((4 + cursor_row)) label lines
  label=$(level_label $((cursor_row + first_level)))
  check "$player_pins" $row $row full_yellow $row "$label"
  mapfile -t lines < <(pane_text)
  local first=${free_rows[band_start]} last=${free_rows[band_start + band - 1]}
  if ((first > 4)); then [[ ${lines[2]} == *▲ ]] || fail "no mark of the level rows above"; fi
  if ((last < 43)); then [[ ${lines[band + 1]} == *▼ ]] || fail "no mark of the level rows below"; fi
  if ((first <= 4)); then [[ ${lines[2]} != *▲* ]] || fail "a mark with nothing hidden above"; fi
}

wait_for_program
wait_until "the twin to start" twin_running

key i
check "$player_pins" 4 4 full_has "P001"
check_player

# The player view moved to every edge: down to the last level, right, back up, left.
for ((k = 0; k < 89; k++)); do
  key Down
  if ((cursor_row < 39)); then cursor_row=$((cursor_row + 1)); else first_level=$((first_level + 1)); fi
  check_player
done
key Right
check_player
key Right
check_player

# A time typed at the last level row.
key Enter
check "$player_pins" 43 43 full_has "0:00:00"
for d in 1 2 3 4; do
  key "$d"
  check "$player_pins" 43 43 always
done
key 5
check_player
wait_until "the typed time" full_has "1:23.45"

for ((k = 0; k < 89; k++)); do
  key Up
  if ((cursor_row > 0)); then cursor_row=$((cursor_row - 1)); else first_level=$((first_level - 1)); fi
  check_player
done
key Left
check_player
key Left
check_player

# A name typed: the box in view with each key.
key n
check "$player_pins" 12 14 full_has "Name:"
for ch in Z e d; do
  key "$ch"
  check "$player_pins" 12 14 always
done
key Enter
check_player
wait_until "the typed name" full_has "Zed"

# Help in the player view: the whole page.
key h
check "" 1 12 full_has "Ctrl-C: Exit without save"
key q
check_player

# The multiplayer view, scrolled by hand to its 50th row and back.
key m
check "1" 0 0 full_has " 1 INT"
moves=(Down Down NPage NPage NPage Down End Up PPage Home End)
for move in "${moves[@]}"; do
  key "$move"
  fit "1" 0 0  # the band's place before the move
  case $move in
    Down) band_start=$((band_start + 1)) ;;
    Up) band_start=$((band_start - 1)) ;;
    NPage) band_start=$((band_start + band - 1)) ;;
    PPage) band_start=$((band_start - band + 1)) ;;
    Home) band_start=0 ;;
    End) band_start=$((${#free_rows[@]} - band)) ;;
  esac
  ((band_start < 0)) && band_start=0
  ((band_start > ${#free_rows[@]} - band)) && band_start=$((${#free_rows[@]} - band))
  top=${free_rows[band_start]}
  check "1" 0 0 always
done
# It ended at the bottom: the 50th row is the window's last.
capture
[ "${small_lines[rows - 1]}" = "${full_lines[49]}" ] || fail "the multiplayer view's 50th row is not in view"

# Help in the multiplayer view.
key h
check "" 1 7 full_has "'G': Goto level"
key q
check "1" 0 0 full_has " 1 INT"

# The preset editor: the cursor to row 49 of each half, and back up.
key a
check "" 1 1 full_row_yellow 1
for ((r = 2; r <= 50; r++)); do
  key Down
  check "" $r $r full_row_yellow $r
done
key Right
check "" 50 50 full_row_yellow 50
for ((r = 49; r >= 1; r--)); do
  key Up
  check "" $r $r full_row_yellow $r
done
for ((r = 2; r <= 50; r++)); do
  key Down
  check "" $r $r full_row_yellow $r
done
key Enter
key Escape
check "1" 0 0 full_has " 1 INT"
key x
wait_until "the level list" test -e "$work/full/book/ 0lvl.txt"
wait_until "the level list" test -e "$work/small/book/ 0lvl.txt"

key Escape
expect_exit 0
wait_until "the twin to end" twin_ended
diff -r "$work/full" "$work/small" >&2 || fail "the files written differ from those written on 80x50"
pass
