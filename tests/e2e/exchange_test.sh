# The import, the exports and the player files in a copy of the sample game
# directory: I brings the statistics file's players into the book, S saves
# the cursor player under a typed base name, X writes the pel file of the
# player view's third column and, in the multiplayer view, the level list;
# Esc keeps the imported book.
source "$(dirname "$0")/lib.sh"

book=$(sample game)
start_on "$book"

# Before the import the columns show rows 11 to 13 as the sample book has them.
wait_for_text "Eero"
lacks_text "Borek" || fail "Borek shown before the import"
t send-keys -t "$target" i
wait_for_text "Borek"
# The first place of TEXT in the pane, in bytes.
place_of() { pane_text | grep -bo -F -- "$1" | head -n 1 | cut -d: -f1; }
ayla=$(place_of Ayla) borek=$(place_of Borek) cosmin=$(place_of Cosmin)
[ -n "$ayla" ] && [ -n "$cosmin" ] && [ "$ayla" -lt "$borek" ] && [ "$borek" -lt "$cosmin" ] ||
  fail "the imported players are not shown as Ayla, Borek, Cosmin"
lacks_text "Eero" || fail "Eero still shown after the import"

# S saves the cursor player (the first column, Ayla) under the typed base name.
answer_box s Filename ayla
wait_until "save/ayla.tim" test -e "$book/save/ayla.tim"
expect_size "$book/save/ayla.tim" 384
cmp -s <(head -c 5 "$book/save/ayla.tim") <(printf 'Ayla\0') || fail "ayla.tim does not begin with Ayla's name"

# X in the player view: the pel file of the third column's player, who has
# every internal time.
t send-keys -t "$target" x
wait_until "save/Cosmin.pel" test -e "$book/save/Cosmin.pel"
lines=$(tr -cd '\n' <"$book/save/Cosmin.pel" | wc -c)
[ "$lines" = 54 ] || fail "Cosmin.pel has $lines lines, expected 54"
! grep -qF ' 599999' "$book/save/Cosmin.pel" || fail "Cosmin.pel has a level without a time"

# X in the multiplayer view: the level list of level 1, the fastest first.
t send-keys -t "$target" m
t send-keys -t "$target" x
wait_until "the level list" test -e "$book/ 0lvl.txt"
cmp -s <(head -c 32 "$book/ 0lvl.txt") <(printf 'Level 0\r\n\r\n            Ayla     ') ||
  fail "the level list begins $(head -c 32 "$book/ 0lvl.txt" | od -c)"

t send-keys -t "$target" Escape
wait_for_text "[exit 0]"

# The store file keeps the import (rows counted from 1).
name_of() { book_tool get "$book" name "$1"; }
[ "$(name_of 11)" = Ayla ] || fail "row 11 is \"$(name_of 11)\", expected Ayla"
[ "$(name_of 15)" = Eero ] || fail "row 15 is \"$(name_of 15)\", expected Eero"
[ "$(book_tool get "$book" time 12 1)" != 0 ] || fail "row 12 has no time on the first level"

pass
