#!/usr/bin/env bash
# A player renamed two ways by two keepers, and the conflict settled on one
# of the names: the address the site gave the player before any rename still
# leads to the player's page, as a rename by one keeper leaves it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sync_lib.sh"
need_git
shared_keepers
a="$work/a/book" b="$work/b/book"
# Named as N and Esc name a player, with the rename in the history.
[ -e "$a/varnatek.log" ] || printf 'varnatek history 1\n' >"$a/varnatek.log"
rename_player "$a" "Player 5" Cosmin
keeper_import "$a" "1 Cosmin 5000"
sync_ok "$a"
sync_ok "$b"
"$bin" publish "$work/site" "$b" 2>/dev/null || fail "the first publish failed"
[ -f "$work/site/player/cosmin.html" ] || fail "the first publish gave no player/cosmin.html: $(ls "$work/site/player")"

# The history's moments are in whole seconds here: one rename a second.
# Keeper a renames and types a time in the same save.
rename_player "$a" Cosmin Cosmo
book_tool set "$a" time 5 2 9000
printf '%s\t2 INT\tCosmo\tDNF\t1:30.00\ttyped\n' "$(tail -n 1 "$a/varnatek.log" | cut -f1)" >>"$a/varnatek.log"
sync_ok "$a"
sleep 1
rename_player "$b" Cosmin Cosmi
status=0
"$bin" sync "$b" >/dev/null 2>"$work/err" || status=$?
[ "$status" = 2 ] || fail "a rename both ways: status $status, expected 2: $(cat "$work/err")"
sleep 1
rename_player "$b" Cosmi Cosmo
sync_ok "$b"

"$bin" publish "$work/site" "$b" 2>/dev/null || fail "the second publish failed"
[ -f "$work/site/player/cosmin.html" ] ||
  fail "player/cosmin.html, the address published before the renames, is gone: $(ls "$work/site/player")"
grep -qF 'url=cosmo' "$work/site/player/cosmin.html" || fail "player/cosmin.html does not lead to Cosmo's page"
python3 "$src/tests/e2e/site_links.py" "$work/site" || fail "the site has broken links"
# Every record is the player's, under the one address.
python3 - "$work/site/book.json" <<'PY' || fail "book.json's records are not all Cosmo's"
import json, sys
records = json.load(open(sys.argv[1]))["records"]
sys.exit(0 if records and all(r["player"] == "cosmo" and r["row"] == 5 for r in records) else 1)
PY
echo PASS
