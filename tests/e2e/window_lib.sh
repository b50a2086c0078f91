# Shared by the window tests: a twin of the program on a tmux server of its
# own beside the test's, and a game directory whose ranking fills both halves.
# Sourced after lib.sh.

full_sock="$socket_base-twin"
sockets+=("$full_sock")
full_target="$full_sock:0.0"
tf() { tmux -u -L "$full_sock" -f "$work/tmux.conf" "$@"; }

# start_twin DIR COLUMNS ROWS: the program in DIR on the twin's server.
start_twin() {
  tf new-session -d -s "$full_sock" -x "$2" -y "$3" -c "$1" "$(program_command)"
  watch_server "$full_sock"
}
twin_running() { [ "$(tf display -p -t "$full_target" '#{alternate_on}#{cursor_flag}')" = 10 ]; }
twin_ended() { tf capture-pane -p -t "$full_target" | grep -F '[exit 0]' >/dev/null; }
twin_text() { tf capture-pane -p -t "$full_target"; }

# Both programs get each key.
key() {
  t send-keys -t "$target" "$@"
  tf send-keys -t "$full_target" "$@"
}

# A game directory whose book names its 100 players P001 to P100 (the
# default names have a blank, which a statistics line cannot hold) and whose
# statistics give every one of them a time on the first level, so that the
# ranking fills both halves, and 30 of them a time on the second, a ranking
# taller than a small terminal that ends above the screen's last row.
make_game() {
  local game=$1 p names=()
  mkdir -p "$game/book"
  # A fresh book (no times, every preset showing every row), renamed.
  book_tool new "$game/book"
  for ((p = 1; p <= 100; p++)); do names+=(name "$p" "$(printf 'P%03d' "$p")"); done
  book_tool set "$game/book" "${names[@]}"
  {
    printf 'Game statistics\n===============\n\nBest times.\nTimes are minutes:seconds:hundredths.\nPlayers: 100\nLevels: 54\n\nLevel 1\n'
    for ((p = 1; p <= 100; p++)); do printf '    01:%02d:%02d    P%03d\n' $((10 + p % 47)) $((p % 89)) "$p"; done
    printf '\nLevel 2\n'
    for ((p = 1; p <= 30; p++)); do printf '    02:%02d:%02d    P%03d\n' $((10 + p % 37)) $((p % 71)) "$p"; done
  } >"$game/stats.txt"
}

