# The recovery journal: a session that ends without Esc or Ctrl-C (kill -9,
# a closed terminal, with or without its hang-up signal, SIGTERM) leaves
# varnatek.jnl with the book as it stood; the next start shows what it
# changed, and R takes the session up again while D drops it. Esc and Ctrl-C
# leave no journal behind.
source "$(dirname "$0")/lib.sh"

# A session on the book in $dir that types 1:23.45 into the first cell and
# then waits until the journal holds it; PREFIX goes before the program.
type_a_time() {
  start_and_type_time "$dir" --prefix "${1:-}"
  wait_for_journal "$dir" 8345
}

# end_with HOW: ends the session of type_a_time.
end_with() {
  local pid
  pid=$(program_pid)
  case $1 in
    kill) kill -9 "$pid" ;;
    # The server's end waits for what ran in its pane, and names and kills
    # a program still there after 30 s.
    hangup | eof) end_server "$sock" ;;
    term) kill -TERM "$pid" ;;
  esac
  wait_until "the program to end after $1" process_gone "$pid"
}

start_with_journal() {
  start_program "$dir"
  wait_for_text "The last session on this book ended without saving."
  wait_for_text "It changed 1 time."
  wait_for_text "R: take it up again   D: drop it   Esc: leave and keep it"
}

# eof: a program of a session of its own, whose terminal is not its
# controlling one, gets no hang-up signal when the terminal goes; it meets
# the end of its input (or EIO) instead, and ends all the same.
for how in kill hangup eof term; do
  dir=$(new_dir)
  if [ "$how" = eof ]; then type_a_time setsid; else type_a_time; fi
  end_with "$how"
  [ ! -e "$dir/varnatek.dat" ] || fail "$how: the store file was written"
  [ -z "$(find "$dir" -name '.varnatek*')" ] || fail "$how: temporary files left"

  # Esc on the recovery screen leaves and keeps the journal, having started
  # nothing.
  start_with_journal
  t send-keys -t "$target" Escape
  expect_exit 2
  journal_holds "$dir" 8345 || fail "$how: Esc on the recovery screen lost the journal"

  if [ "$how" = term ]; then
    # D drops it: the book of the store file (here the default one) is shown.
    start_with_journal
    t send-keys -t "$target" d
    wait_for_text "Press 'H' for help"
    has_text "1:23.45" && fail "D kept the session"
    [ ! -e "$dir/varnatek.jnl" ] || fail "D left the journal"
    t send-keys -t "$target" Escape
    expect_exit 0
    [ "$(first_time "$dir")" = 0 ] || fail "D saved the dropped time"
  else
    # R takes it up: the time is there, and Esc writes it to the store file.
    start_with_journal
    t send-keys -t "$target" R
    wait_for_text "1:23.45"
    t send-keys -t "$target" Escape
    expect_exit 0
    [ "$(first_time "$dir")" = 8345 ] || fail "$how: R did not keep the time"
    [ "$(ls -A "$dir" | tr '\n' ' ')" = "varnatek.dat varnatek.log " ] || fail "$how: left after Esc: $(ls -A "$dir")"
  fi
done

# R takes up the whole journal: one that differs from the store file in a
# time, a name, a show preset and every byte of the view state gives, after R
# and Esc, a store file equal to it byte for byte.
dir=$(new_dir)
open_and_leave "$dir"
cp "$dir/varnatek.dat" "$work/default.dat"
cp "$dir/varnatek.dat" "$dir/varnatek.jnl"
book_tool set "$dir/varnatek.jnl" time 4 5 4242 name 6 Zed shown 2 8 0 \
  view multiplayer 1 view column 2 view row 5 view first-level 7 view reference 1 view level 12 \
  view shown1 10 view shown2 20 view shown3 30 view rating 1 # 42.42 for Player 4 on 5 INT, Player 6
# renamed, Player 8 hidden in preset 2, and every byte of the view
cp "$dir/varnatek.jnl" "$work/journal"
start_program "$dir"
wait_for_text "The last session on this book ended without saving."
t send-keys -t "$target" R
wait_for_text "13 INT"
t send-keys -t "$target" Escape
expect_exit 0
cmp "$dir/varnatek.dat" "$work/journal" || fail "R and Esc did not save the journal whole"

# A journal of the wrong size is damage, never a session: it is put aside at
# once (a second one beside the first), the screen says so and offers no R;
# any key goes on with the book as saved, Esc leaves with 2.
dir=$(new_dir)
cp "$work/journal" "$dir/varnatek.dat"
for size in 0 100; do
  head -c "$size" /dev/zero >"$dir/varnatek.jnl"
  start_program "$dir"
  wait_for_text "The journal of the last session on this book is damaged ($size bytes)."
  lacks_text "R: take it up again" || fail "a damaged journal was offered"
  if [ "$size" = 0 ]; then
    wait_for_text "It was put aside as varnatek.jnl.damaged."
    t send-keys -t "$target" Escape
    expect_exit 2
  else
    wait_for_text "It was put aside as varnatek.jnl.damaged.2."
    t send-keys -t "$target" R
    wait_for_text "13 INT"
    t send-keys -t "$target" Escape
    expect_exit 0
  fi
  [ ! -e "$dir/varnatek.jnl" ] || fail "the damaged journal of $size bytes stayed"
done
[ "$(stat -c %s "$dir/varnatek.jnl.damaged")" = 0 ] || fail "the first damaged journal is not kept"
[ "$(stat -c %s "$dir/varnatek.jnl.damaged.2")" = 100 ] || fail "the second damaged journal is not kept"
cmp -s "$dir/varnatek.dat" "$work/journal" || fail "going on after a damaged journal changed the book"

# A journal older than the store file is offered with both dates.
dir=$(new_dir)
cp "$work/default.dat" "$dir/varnatek.dat"
cp "$work/journal" "$dir/varnatek.jnl"
touch -d '2026-01-02 03:04' "$dir/varnatek.jnl"
touch -d '2026-05-06 07:08' "$dir/varnatek.dat"
start_program "$dir"
wait_for_text "Last changed: 2026-01-02 03:04"
wait_for_text "The book was saved after it, on 2026-05-06 07:08."
t send-keys -t "$target" Escape
expect_exit 2

# Ctrl-C leaves without saving and takes the journal with it.
dir=$(new_dir)
type_a_time
t send-keys -t "$target" C-c
expect_exit 130
[ -z "$(ls -A "$dir")" ] || fail "Ctrl-C left: $(ls -A "$dir")"

pass
