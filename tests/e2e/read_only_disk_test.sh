# A book on a file system mounted read-only: varnatek import names the file
# system as what refuses the save (the store file itself may be writable),
# status 1, the book untouched; a book whose file is read-only is still
# named so. The mount is a read-only bind in a mount namespace of its own.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/import_lib.sh"
[ -n "$src" ] || fail "the source directory is needed for the sample game"

need_mount_namespace

# import_read_only NAME: varnatek import on sample NAME, its game directory
# bound read-only over itself; the status in $status, standard error in
# $work/err.
import_read_only() {
  status=0
  $as_root sh -c 'mount --bind "$1" "$1" && mount -o remount,ro,bind "$1" || exit 99
    cd "$2" && exec "$3" import "$4/book"' sh "$work/$1" "$work" "$bin" "$1" \
    </dev/null >/dev/null 2>"$work/err" || status=$?
  [ "$status" != 99 ] || skip "the namespace takes no read-only bind mount"
}

# name|mode of the store file|the reason named
while IFS='|' read -r name mode reason; do
  book=$(sample "$name")
  chmod "$mode" "$book/varnatek.dat"
  before=$(snapshot "$book")
  import_read_only "$name"
  [ "$status" = 1 ] || fail "$name: exited with $status, expected 1: $(cat "$work/err")"
  [ "$(cat "$work/err")" = "varnatek: cannot write $name/book/varnatek.dat: $reason" ] ||
    fail "$name: said \"$(cat "$work/err")\", expected the reason \"$reason\""
  [ "$(snapshot "$book")" = "$before" ] || fail "$name: the book directory changed"
done <<'CASES'
writable|644|Read-only file system
read-only|444|the file is read-only
CASES

pass
