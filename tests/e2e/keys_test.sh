# The keys as terminals send them reach the commands as the PC keyboard's
# codes: cursor keys, PgDn, Alt with = and -, letters, Backspace, Enter and a
# typed non-ASCII letter; and the code page 437 glyphs show whatever the
# locale, on terminals of 256 and of 8 colours.
source "$(dirname "$0")/lib.sh"

for term in tmux-256color screen xterm-256color; do
  dir=$(new_dir)
  start_on "$dir" --prefix "env TERM=$term LANG=C LC_ALL=C"
  wait_for_text "Player 1"

  t send-keys -t "$target" Down Down M
  wait_for_row 1 "3 INT"
  t send-keys -t "$target" M-=
  wait_for_row 1 "13 INT"
  t send-keys -t "$target" M--
  wait_for_row 1 "3 INT"
  t send-keys -t "$target" m NPage M
  wait_for_row 1 "23 INT"
  t send-keys -t "$target" m

  t send-keys -t "$target" n
  wait_for_text "╔════════════════════════╗"
  has_text "║ Name:                  ║" || fail "the name box is not drawn ($term)"
  t send-keys -t "$target" "Zoëx" BSpace
  wait_for_text "║ Name: Zoë              ║"
  t send-keys -t "$target" Enter
  wait_for_no_text "Name:"
  wait_for_row 1 "Zoë            Player 2         Player 3"

  t send-keys -t "$target" Escape
  expect_exit 0
  # ë is byte 0x89 in the name field, and the name ends where the last
  # character still typed ends: Backspace left no blank in it.
  LC_ALL=C grep -qaP 'Zo\x89\x00' "$dir/varnatek.dat" || fail "the typed name is not in the store file, or not as typed ($term)"
done

pass
