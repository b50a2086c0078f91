# A store file linked to a full disk of its own: the save at Esc fails with
# its notice, and varnatek.bak, the backup of the last save, stays as it was
# (a backup is replaced only once a new book is in place, and across file
# systems it is a copy). Once space is freed, Esc saves the book through the
# link and keeps the book it replaced as the backup. The disk is a small tmpfs
# in a mount namespace of the program's own.
source "$(dirname "$0")/lib.sh"

need_mount_namespace

made=$(new_dir)
open_and_leave "$made"
dir=$(new_dir)
disk=$(new_dir)
echo "the backup of the last save" >"$dir/varnatek.bak"
cp "$dir/varnatek.bak" "$work/last.bak"
ln -s "$disk/real.dat" "$dir/varnatek.dat"
cat >"$work/inside.sh" <<INSIDE
mount -t tmpfs -o size=256k varnatek-test "$disk" || exit 99
cp "$made/varnatek.dat" "$disk/real.dat"
dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null
cd "$dir"
'$bin'
echo "[exit \$?]"
echo "[first time \$('$book_tool_program' get "$disk/real.dat" time 1 1 2>/dev/null)]"
echo "[left \$(ls -A "$disk" | tr '\n' ' ')]"
exec sleep 3600
INSIDE
fresh_server
start_in "$dir" "$as_root sh $work/inside.sh"
wait_for_view
pid=$(program_pid)

type_time
t send-keys -t "$target" Escape
wait_for_text "The book could not be saved."
wait_for_text "varnatek.dat: No space left on device"
cmp -s "$dir/varnatek.bak" "$work/last.bak" || fail "the failed save replaced the backup of the last save"
[ -e "$dir/varnatek.jnl" ] || fail "no journal keeps the session while the notice is up"

in_namespace "$pid" rm "$disk/filler"
t send-keys -t "$target" Escape
expect_exit 0
expect_terminal_restored
wait_for_text "[first time 8345]"
wait_for_text "[left real.dat ]"
cmp -s "$dir/varnatek.bak" "$made/varnatek.dat" || fail "the backup is not the book replaced"
[ "$(ls -A "$dir" | tr '\n' ' ')" = "varnatek.bak varnatek.dat varnatek.log " ] || fail "left: $(ls -A "$dir")"

pass
