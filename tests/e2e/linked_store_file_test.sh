# Two book directories whose store files are links to one file: while a
# program is open on one, a program on the other refuses with one line naming
# it, status 2, and writes nothing; the first removes the temporary files a
# killed program left beside the linked file (and nothing else there), and
# saves through the link.
source "$(dirname "$0")/lib.sh"


shared=$work/shared
mkdir "$shared"
made=$(new_dir)
open_and_leave "$made"
cp "$made/varnatek.dat" "$shared/real.dat"
echo "a user's copy" >"$shared/.real.dat.before"
echo "left by a killed program" >"$shared/.real.dat.vtk-tmp-Ab12Cd"
one=$(new_dir)
other=$(new_dir)
ln -s "$shared/real.dat" "$one/varnatek.dat"
ln -s "$shared/real.dat" "$other/varnatek.dat"

start_on "$one"
first=$(program_pid) || fail "no first program"
[ ! -e "$shared/.real.dat.vtk-tmp-Ab12Cd" ] || fail "the leftover beside the linked file was kept"
[ -e "$shared/.real.dat.before" ] || fail "the user's copy beside the linked file was removed"

second_program "$other"
second_text | grep -F "[second exit 2]" >/dev/null || fail "the second program: $(second_text)"
second_text | grep -F "varnatek: the book is open in another program (process $first)" >/dev/null ||
  fail "the second program's line: $(second_text)"
[ "$(ls -A "$other")" = varnatek.dat ] || fail "the second program wrote: $(ls -A "$other")"

type_time
t send-keys -t "$target" Escape
expect_exit 0
[ "$(first_time "$shared/real.dat")" = 8345 ] || fail "the book was not saved through the link"

# Once the first has left, the other book directory opens the saved book.
start_on "$other"
wait_for_text "1:23.45"
t send-keys -t "$target" Escape
expect_exit 0

pass
