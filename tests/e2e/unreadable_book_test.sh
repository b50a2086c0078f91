# A store file that exists but cannot be read is never written over: the
# program stops at start with one line naming the file and why, status 2,
# and the book directory stays exactly as it was.
source "$(dirname "$0")/lib.sh"

# The listing and the bytes of everything in a directory, links as links;
# of a file the user cannot read, what the listing shows (its mode and size).
snapshot() { (cd "$1" && ls -lA --time-style=+ && find . -type f -readable ! -name fifo -exec md5sum {} +); }

# check NAME REASON [PREFIX]: the program in a directory laid out by
# lay_out_NAME refuses with REASON in its line.
check() {
  local name=$1 reason=$2 prefix=${3:-} dir before
  dir=$(new_dir)
  chmod 755 "$dir"
  "lay_out_$name" "$dir"
  before=$(snapshot "$dir")
  start_program "$dir" --prefix "$prefix"
  expect_exit 2
  wait_for_text "varnatek: cannot read varnatek.dat: $reason"
  expect_one_error_line "$name"
  [ "$(snapshot "$dir")" = "$before" ] || fail "$name: the book directory changed"
}

lay_out_directory() { mkdir "$1/varnatek.dat"; }
lay_out_fifo() { mkfifo "$1/varnatek.dat"; }
lay_out_dangling_link() { ln -s missing.dat "$1/varnatek.dat"; }
# The kernel fails every read of this file at its start with EIO, as a
# failing disk does: a real read error, with nothing in the program faked.
lay_out_failing_disk() { ln -s /proc/self/mem "$1/varnatek.dat"; }
# An ordinary user's own book without read permission (root hands the
# directory to the user it runs the program as).
lay_out_no_permission() {
  printf 'the real book' >"$1/varnatek.dat"
  chmod 0000 "$1/varnatek.dat"
  [ "$(id -u)" != 0 ] || chown -R "$user_ids" "$1"
}

check directory "Is a directory"
check fifo "a FIFO, not a regular file"
check dangling_link "a dangling symbolic link"
check failing_disk "Input/output error"
# Root reads any file: the program runs as the book's owner, a plain user.
normal_user || skip "an unreadable book needs setpriv when run as root"
if [ ${#as_user[@]} != 0 ]; then
  chmod 711 "$work"
  bin=$(user_copy "$bin")
fi
check no_permission "Permission denied" "${as_user[*]}"

pass
