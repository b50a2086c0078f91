# A full disk: the journal's writes fail and ring the bell, the save at Esc
# fails and keeps the program open with a notice; once space is freed, Esc
# writes the book. At exit one line names the journal's failure, status 1.
# The disk is a small tmpfs in a mount namespace of the program's own.
source "$(dirname "$0")/lib.sh"

need_mount_namespace

dir=$(new_dir)
# In the namespace: a 256 KB disk over the book directory, filled up, then
# the program; after it, what the disk holds.
cat >"$work/inside.sh" <<INSIDE
mount -t tmpfs -o size=256k varnatek-test "$dir" || exit 99
cd "$dir"
dd if=/dev/zero of=filler bs=4k 2>/dev/null
'$bin'
echo "[exit \$?]"
echo "[first time \$('$book_tool_program' get varnatek.dat time 1 1 2>/dev/null)]"
echo "[left \$(ls -A | tr '\n' ' ')]"
exec sleep 3600
INSIDE
start_in "$dir" "$as_root sh $work/inside.sh"
wait_for_view
keep_bytes
pid=$(program_pid)

type_time
wait_for_journal_bell

t send-keys -t "$target" Escape
wait_for_text "The book could not be saved."
wait_for_text "varnatek.dat: No space left on device"
in_namespace "$pid" rm "$dir/filler"
t send-keys -t "$target" Escape
wait_until "the program to exit" exit_status_shown
[ "$(exit_status)" = 1 ] || fail "exit status $(exit_status), expected 1"
expect_terminal_restored
wait_for_text "varnatek: cannot write varnatek.jnl: No space left on device"
expect_one_error_line
wait_for_text "[first time 8345]"
wait_for_text "[left varnatek.dat varnatek.log ]"

pass
