# The history of each kind of change, saved with Esc in a copy of the sample
# game: a typed time, an import (whose ordering moves rows: no entry for a
# move), a player file loaded, a player emptied, a rename, and a rename and
# an import in one session. Ctrl-C and a save of an unchanged book append
# nothing.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/history_lib.sh"

# A box: its prompt, the text typed, Enter.
box() {
  t send-keys -t "$target" "$1"
  wait_for_text "$2"
  [ -z "$3" ] || t send-keys -t "$target" -l "$3"
  t send-keys -t "$target" Enter
  wait_for_no_text "$2"
}

# A typed time: one entry, after the sample's own, stamped with the save's
# local time and its offset.
new_game
session
type_time
leave
expect_appended '1 INT\tEero\tDNF\t1:23.45\ttyped'
tail -n 1 "$book/varnatek.log" | grep -E $'^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}[+-][0-9]{2}:[0-9]{2}\t' >/dev/null ||
  fail "no ISO 8601 time to the millisecond with its offset: $(tail -n 1 "$book/varnatek.log")"
# Saved again unchanged: nothing.
before=$(wc -l <"$book/varnatek.log")
session
leave
expect_appended ''

# Ctrl-C saves nothing and logs nothing.
new_game
session
type_time
t send-keys -t "$target" C-c
expect_exit 130
expect_appended ''

# The import: every time it changed, under the player's name, although the
# ordering moved all five players; Ayla's better typed time on level 1 stays
# and is no entry, her worse one on level 2 is replaced.
new_game
session
t send-keys -t "$target" i
wait_for_text "Borek"
leave
[ "$(appended | wc -l)" = 239 ] || fail "$(appended | wc -l) entries for the import, expected 239"
[ "$(appended | grep -vc $'\timport$')" = 0 ] || fail "entries of the import with another cause"
appended | grep -xF $'1 INT\tEero\tDNF\t1:04.74\timport' >/dev/null || fail "no entry for Eero's level 1"
appended | grep -xF $'2 INT\tAyla\t1:37.62\t1:37.12\timport' >/dev/null || fail "no entry for Ayla's level 2"
appended | grep $'^1 INT\tAyla\t' >/dev/null && fail "an entry for Ayla's better typed time"
[ "$(appended | cut -f1,2 | sort | uniq -d)" = "" ] || fail "a slot logged twice"

# A player file: Ayla saved from the third column, loaded over Eero in the
# first. One rename, then her times under her name.
new_game
session
t send-keys -t "$target" Right Right
box s "Filename" ayla
t send-keys -t "$target" Left Left
box l "Filename" ayla
leave
expect_appended '\tAyla\tEero\tAyla\trenamed' '1 INT\tAyla\tDNF\t59.06\tplayer file' \
  '2 INT\tAyla\tDNF\t1:37.62\tplayer file' '1 OLP\tAyla\tDNF\t43.21\tplayer file'

# Shift-R empties Ayla: her name goes, and her times, each under the name it
# was set under.
new_game
session
t send-keys -t "$target" Right Right
box R "Enter name to confirm" Ayla
leave
expect_appended '\t\tAyla\t\trenamed' '1 INT\tAyla\t59.06\tDNF\temptied' '2 INT\tAyla\t1:37.62\tDNF\temptied' \
  '1 OLP\tAyla\t43.21\tDNF\temptied'

# A rename is one entry, not one per time.
new_game
session
t send-keys -t "$target" Right Right
box n "Name" Ayline
leave
expect_appended '\tAyline\tAyla\tAyline\trenamed'

# A rename and an import in one session: Eero becomes Guest, whom the
# statistics file knows on every third level; Guest's times carry the new
# name, and nothing is logged under Eero but the rename.
new_game
session
box n "Name" Guest
t send-keys -t "$target" i
wait_for_text "Borek"
leave
[ "$(appended | head -n 1)" = $'\tGuest\tEero\tGuest\trenamed' ] || fail "the rename does not come first"
[ "$(appended | wc -l)" = 228 ] || fail "$(appended | wc -l) entries, expected 228"
[ "$(appended | grep -c $'^[0-9]* INT\tGuest\tDNF\t.*\timport$')" = 18 ] || fail "not 18 imported times for Guest"
appended | grep -xF $'3 INT\tGuest\tDNF\t41.57\timport' >/dev/null || fail "no entry for Guest's level 3"
[ "$(appended | grep -c Eero)" = 1 ] || fail "entries under Eero besides the rename"

pass
