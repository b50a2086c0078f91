# A book directory reached through a symbolic link: the import reads the
# statistics file one level up from where the link leads, and a message
# names that file in a form that leads there, not the file the typed path
# would lead to with its link and ".." taken away.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/import_lib.sh"
[ -n "$src" ] || fail "the source directory is needed for the sample game"

# import_says DIR LINE: varnatek import --dry-run DIR from $work refuses
# with status 2 and LINE.
import_says() {
  run_import "$work/out" --dry-run "$1"
  [ "$status" = 2 ] || fail "import $1: exited with $status, expected 2: $(cat "$work/err")"
  [ "$(cat "$work/err")" = "varnatek: $2" ] || fail "import $1: said \"$(cat "$work/err")\", expected \"varnatek: $2\""
}

book=$(sample game)
ln -s game/book "$work/linked"
# Through the link, the game's own file is read.
run_import "$work/out" --dry-run linked
[ "$status" = 0 ] || fail "import through the link: exited with $status: $(cat "$work/err")"
grep -qF $'1 INT\tBorek\tDNF\t1:01.33' "$work/out" || fail "import through the link did not read the game's file"

# Without it, the name shown leads to the game's directory: a stats.txt
# beside the link is not the one meant.
mv "$work/game/stats.txt" "$work/game/stats.old"
echo "not the game's" >"$work/stats.txt"
import_says linked "cannot read linked/../stats.txt: no such file"
# A book directory that is no link: the short form, which leads there too.
import_says game/book "cannot read game/stats.txt: no such file"

pass
