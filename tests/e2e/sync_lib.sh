# Shared by the tests of several keepers: real git in the scratch directory,
# with HOME there and no system configuration, so that no user's settings are
# read or changed; books and statistics files made to order. Sourced after
# lib.sh.

need_git() {
  command -v git >/dev/null || skip "git is not installed"
  export HOME="$work/home" GIT_CONFIG_NOSYSTEM=1 GIT_TERMINAL_PROMPT=0
  mkdir -p "$HOME"
  unset GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE GIT_AUTHOR_NAME GIT_AUTHOR_EMAIL GIT_COMMITTER_NAME GIT_COMMITTER_EMAIL
  git config --global init.defaultBranch main
  git config --global protocol.file.allow always
}

# make_book DIR NAME...: a book in DIR whose rows 11 on hold the names (no
# times), every other row as the default book has it.
make_book() {
  local dir=$1 row=11 fields=()
  shift
  mkdir -p "$dir/save"
  book_tool new "$dir"
  for name in "$@"; do
    fields+=(name "$row" "$name")
    row=$((row + 1))
  done
  [ $# = 0 ] || book_tool set "$dir" "${fields[@]}"
}

# stats_file FILE "LEVEL NAME HUNDREDTHS"...: a statistics file with the
# game's preamble and 54 sections holding those times.
stats_file() {
  local file=$1
  shift
  python3 - "$file" "$@" <<'PY'
import sys
times = {}
for run in sys.argv[2:]:
    level, name, t = run.split()
    times.setdefault(int(level), []).append((name, int(t)))
out = ["Game statistics", "", "", "", "", "", "", ""]
for level in range(1, 55):
    out.append("Level %d" % level)
    for name, t in times.get(level, []):
        out.append("    %02d:%02d:%02d    %s" % (t // 6000, t // 100 % 60, t % 100, name))
    out.append("")
open(sys.argv[1], "w").write("\r\n".join(out) + "\r\n")
PY
}

# keeper_import DIR "LEVEL NAME HUNDREDTHS"...: those runs imported into the book.
keeper_import() {
  local dir=$1
  shift
  stats_file "$dir/../stats.txt" "$@"
  "$bin" import "$dir" >/dev/null 2>>"$work/import-err" || fail "import into $dir: $(cat "$work/import-err")"
}

# The store file's players and times as text, for comparing books.
book_text() { "$bin" merge --textconv "$1/varnatek.dat"; }

# rename_player DIR OLD NEW: OLD's name made NEW in the store file, with the
# history's rename entry, as N and Esc leave them ("" for NEW: the name
# removed, and the level times too, as a removal leaves them). OLD is looked
# for below the record rows.
rename_player() {
  local dir=$1 old=$2 new=$3 row level fields
  row=$(book_tool dump "$dir" | awk -F'\t' -v hex="$(printf %s "$old" | od -An -tx1 | tr -d ' \n')" \
    '$1 >= 3 && $3 == hex && !row { row = $1 } END { print row }')
  [ -n "$row" ] || fail "no player $old in $dir"
  fields=(name "$row" "$new")
  if [ -z "$new" ]; then
    for ((level = 1; level <= 90; level++)); do fields+=(time "$row" "$level" 0); done
  fi
  book_tool set "$dir" "${fields[@]}"
  printf '%s\t\t%s\t%s\t%s\trenamed\n' "$(date -u +%Y-%m-%dT%H:%M:%S+00:00)" "$new" "$old" "$new" >>"$dir/varnatek.log"
}

# The history's entries of a book, without its first line.
log_entries() { tail -n +2 "$1/varnatek.log"; }

# set_row DIR ROW NAME [LEVEL HUNDREDTHS]: row ROW (1 to 100, as the screen
# numbers them) of the store file named NAME, with that time, as typed in the
# program.
set_row() {
  local fields=(name "$2" "$3")
  [ $# -lt 5 ] || fields+=(time "$2" "$4" "$5")
  book_tool set "$1" "${fields[@]}"
}

# git_identity: the keepers' name and address for their commits.
git_identity() {
  git config --global user.name "Keeper"
  git config --global user.email "keeper@example.org"
}

# sync_ok ARGUMENT...: varnatek sync with those arguments, which must succeed
# (its standard error in $work/err, named when it fails).
sync_ok() { "$bin" sync "$@" >/dev/null 2>"$work/err" || fail "sync $*: status $?: $(cat "$work/err")"; }

# shared_keepers NAME...: a remote and the keepers a and b on a book with
# those players, both in step; identity set.
shared_keepers() {
  git_identity
  git init -q --bare "$work/remote.git"
  mkdir -p "$work/a" "$work/b"
  make_book "$work/a/book" "$@"
  sync_ok --init "$work/remote.git" "$work/a/book"
  git clone -q "$work/remote.git" "$work/b/book"
  sync_ok "$work/b/book"
}

# The state a refused sync must leave: the book's files, the branch, the
# index and the work tree.
repo_state() { (cd "$1" && { md5sum varnatek.dat varnatek.log 2>&1 || true; } && git rev-parse HEAD && git status --porcelain && ls .git); }
