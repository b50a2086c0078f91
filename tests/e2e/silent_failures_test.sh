# Nothing fails without a word: L of a file that is not there, S with no name
# or with a name that leads out of save/, and a typed character the book
# cannot hold each ring the terminal's bell (BEL, nothing else) at once; at
# exit each file is named as it was typed. A failed read does not change the
# status, a refused write makes it 1.
source "$(dirname "$0")/lib.sh"

dir=$(new_dir)
mkdir "$dir/save"
start_on "$dir"
keep_bytes
rang() { [ "$(bells)" -ge "$1" ]; }

t send-keys -t "$target" L
wait_for_text "Filename:"
t send-keys -t "$target" nope Enter
wait_until "the bell for a file that is not there" rang 1

t send-keys -t "$target" S
wait_for_text "Filename:"
t send-keys -t "$target" Enter
wait_until "the bell for a save without a name" rang 2

t send-keys -t "$target" S
wait_for_text "Filename:"
t send-keys -t "$target" ../evil Enter
wait_until "the bell for a name that leads out of save/" rang 3

t send-keys -t "$target" n
wait_for_text "Name:"
t send-keys -t "$target" "€"
wait_until "the bell for a character the book cannot hold" rang 4
has_text "║ Name:                  ║" || fail "the character was stored"
t send-keys -t "$target" Enter
wait_for_no_text "Name:"

t send-keys -t "$target" Escape
expect_exit 1
wait_for_text "varnatek: cannot read save/nope.tim: no such file"
wait_for_text "varnatek: cannot write save/.tim: no file name was typed"
wait_for_text "varnatek: cannot write save/../evil.tim: the name is not a file name"
LC_ALL=C grep -q $'\033g\|\033\\[?5h' "$work/bytes" && fail "the bell went out as a flash"
[ "$(bells)" = 4 ] || fail "expected 4 bells, heard $(bells)"
[ -z "$(ls -A "$dir/save")" ] || fail "save/ holds $(ls -A "$dir/save")"
[ ! -e "$work/evil.tim" ] && [ ! -e "$dir/evil.tim" ] || fail "evil.tim was written"

pass
