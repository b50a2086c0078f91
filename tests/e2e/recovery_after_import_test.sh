# The recovery screen describes a session player by player: after an import,
# whose ordering moves players to other rows, it counts the times the import
# changed (as many as `varnatek import --dry-run` prints) and no name.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/import_lib.sh"
[ -n "$src" ] || fail "the source directory is needed for the sample game"

book=$(sample game)
(cd "$work" && "$bin" import --dry-run game/book </dev/null >"$work/lines") || fail "the dry run failed"
changed=$(wc -l <"$work/lines" | tr -d ' ')
[ "$changed" -gt 0 ] || fail "the sample's import changes nothing"

start_on "$book"
t send-keys -t "$target" i
wait_for_text "Ayla            Borek            Cosmin"
wait_until "the journal of the import" test -s "$book/varnatek.jnl"
kill_and_wait KILL "$(program_pid)"
start_program "$book"
wait_for_text "The last session on this book ended without saving."
wait_for_text "It changed $changed times."
t send-keys -t "$target" Escape
expect_exit 2

pass
