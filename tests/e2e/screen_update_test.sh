# The terminal is brought up to date by sending only what changed. After a
# run of commands over the sample game, what the terminal shows must be what
# a full repaint (forced by a resize) shows, row for row.
source "$(dirname "$0")/lib.sh"

dir=$(sample game)

start_on "$dir"

# Each step is a few keys and the text that shows they were taken.
steps=(
  "i|Ayla            Borek            Cosmin"
  "Down Down Down Down Down NPage|Internal"
  "Right Tab d|Internal"
  "Up Up BTab - +|Internal"
  "M|24 INT"
  "M-= M-= t|59:18.10    INT"
  "3 - - M-- m|Ayla            Borek            Cosmin"
  "n Z o ë Enter|Zoë"
  "PPage Left Left d D|Internal"
  "h|Cursor Keys, PgUp/PgDn: Navigate"
  "q|Internal"
  "M M-= 2|14 INT"
)
for step in "${steps[@]}"; do
  keys=${step%|*}
  # shellcheck disable=SC2086
  t send-keys -t "$target" $keys
  wait_for_text "${step#*|}"
done
# The last frame is whole once two looks a moment apart agree.
before=$(pane_text)
settled() {
  local now
  now=$(pane_text)
  [ "$now" = "$before" ] && return 0
  before=$now
  return 1
}
wait_until "the screen to settle" settled

t resize-window -t "$target" -x 81 -y 50
t resize-window -t "$target" -x 80 -y 50
repainted() { [ "$(pane_text)" = "$before" ]; }
if ! (wait_until "the repainted screen" repainted) 2>/dev/null; then
  diff <(echo "$before") <(pane_text) >&2 || true
  fail "the screen drawn by differences is not the screen drawn whole"
fi

pass
