# The save at Esc: a store file that is replaced keeps its owner, group and
# mode and is kept as varnatek.bak; a read-only one is not replaced, and the
# program stays open with a notice until the user has made it writable and
# pressed Esc again; a symbolic link is saved through, and stays a link.
source "$(dirname "$0")/lib.sh"

# A book whose first cell holds 0:00.01, written by the program itself.
old_book() {
  local dir
  dir=$(new_dir)
  start_on "$dir"
  type_time 00001 ""
  t send-keys -t "$target" Escape
  expect_exit 0
  cat "$dir/varnatek.dat"
}
old_book >"$work/old.dat"
[ "$(first_time "$work/old.dat")" = 1 ] || fail "the old book was not written"

# type_and_leave DIR: types 1:23.45 over the first cell and presses Esc.
type_and_leave() {
  start_on "$1"
  wait_for_text "0:00.01"
  type_time
  t send-keys -t "$target" Escape
}

# Root saves a book that belongs to someone else: owner, group and mode stay,
# and the book it replaced is the backup.
dir=$(new_dir)
cp "$work/old.dat" "$dir/varnatek.dat"
chown "$user_ids" "$dir/varnatek.dat" 2>/dev/null || true
chmod 0640 "$dir/varnatek.dat"
owner=$(stat -c %u:%g "$dir/varnatek.dat")
type_and_leave "$dir"
expect_exit 0
[ "$(first_time "$dir/varnatek.dat")" = 8345 ] || fail "the book was not saved"
[ "$(stat -c %u:%g:%a "$dir/varnatek.dat")" = "$owner:640" ] || fail "owner or mode lost: $(stat -c %u:%g:%a "$dir/varnatek.dat")"
cmp -s "$dir/varnatek.bak" "$work/old.dat" || fail "varnatek.bak is not the book replaced"
[ "$(ls -A "$dir" | tr '\n' ' ')" = "varnatek.bak varnatek.dat varnatek.log " ] || fail "left: $(ls -A "$dir")"

# A read-only store file is not replaced: the notice says so, and Esc tries
# again once it is writable.
dir=$(new_dir)
cp "$work/old.dat" "$dir/varnatek.dat"
chmod 0444 "$dir/varnatek.dat"
type_and_leave "$dir"
wait_for_text "The book could not be saved."
wait_for_text "varnatek.dat: the file is read-only"
cmp -s "$dir/varnatek.dat" "$work/old.dat" || fail "the read-only book was replaced"
[ -e "$dir/varnatek.jnl" ] || fail "no journal keeps the session while the notice is up"
chmod 0644 "$dir/varnatek.dat"
t send-keys -t "$target" Escape
expect_exit 0
[ "$(first_time "$dir/varnatek.dat")" = 8345 ] || fail "the second try did not save the book"
[ ! -e "$dir/varnatek.jnl" ] || fail "the journal is left after the save"

# A store file that is a symbolic link: the file it leads to is replaced, the
# link stays, and the backup is the file replaced.
dir=$(new_dir)
mkdir "$work/elsewhere"
cp "$work/old.dat" "$work/elsewhere/real.dat"
ln -s "$work/elsewhere/real.dat" "$dir/varnatek.dat"
type_and_leave "$dir"
expect_exit 0
[ -L "$dir/varnatek.dat" ] || fail "the link was replaced"
[ "$(readlink "$dir/varnatek.dat")" = "$work/elsewhere/real.dat" ] || fail "the link leads elsewhere"
[ "$(first_time "$work/elsewhere/real.dat")" = 8345 ] || fail "the linked book was not saved"
cmp -s "$dir/varnatek.bak" "$work/old.dat" || fail "the backup is not the linked book replaced"
[ "$(ls -A "$work/elsewhere")" = real.dat ] || fail "left beside the linked book: $(ls -A "$work/elsewhere")"

pass
