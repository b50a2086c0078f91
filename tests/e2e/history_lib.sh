# Shared by the tests of the history on the real binary: sessions on fresh
# copies of the sample game, and the entries they append. Sourced after
# lib.sh.
[ -n "$src" ] || fail "the source directory is needed for the sample game"

# A fresh copy of the sample game; $book is its book directory, $before the
# number of lines its history holds.
new_game() {
  game=$(mktemp -d "$work/game.XXXX")
  cp -r "$src/examples/game/." "$game"
  book=$game/book
  before=$(wc -l <"$book/varnatek.log")
}

# session [PREFIX]: the program on $book, its first screen shown (PREFIX as
# for start_program).
session() { start_on "$book" --prefix "${1:-}"; }

# leave [STATUS]: Esc, and the exit status it must give (0 by default).
leave() {
  t send-keys -t "$target" Escape
  expect_exit "${1:-0}"
}

# The entries appended since new_game, without their first field (when).
appended() { tail -n +$((before + 1)) "$book/varnatek.log" | cut -f2-; }

# expect_appended LINE...: exactly those entries (tabs as \t), nothing pending.
expect_appended() {
  local want
  want=$(printf '%b\n' "$@")
  [ "$(appended)" = "$want" ] || fail "$(printf 'appended:\n%s\nexpected:\n%s' "$(appended)" "$want")"
  [ ! -e "$book/varnatek.log.pending" ] || fail "the pending file was left"
}
