# A save reads each file once: one varnatek import on a book with a history
# and a pending file opens the store file once (the lock's open, which the
# book is read through), the pending file and the journal's name once.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/history_lib.sh"

command -v strace >/dev/null || skip "counting the opens needs strace"

# opens NAME: the opens of NAME that read it, the failed ones included.
opens() { grep -E "open(at)?\([^\"]*\"[^\"]*/$1\"" "$work/trace" | grep -vc -E 'O_WRONLY|O_RDWR' || true; }

new_game
# What a save cut short left pending, for a store file that was never
# written: read at start and dropped.
printf 'varnatek history pending 1\nstore\t0000000000000000\t%s\n' "$store_file_bytes" >"$book/varnatek.log.pending"
# (The leak checker of a sanitizer's build cannot run under a tracer.)
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  strace -f -qq -e trace=open,openat -o "$work/trace" "$bin" import "$book" </dev/null >"$work/out" 2>"$work/err" ||
  fail "the import failed: $(cat "$work/err")"
[ "$(wc -l <"$work/out")" -gt 100 ] || fail "the import changed nothing"
[ "$(opens varnatek.dat)" = 1 ] || fail "the store file was opened $(opens varnatek.dat) times to read"
[ "$(opens varnatek.log.pending)" = 1 ] || fail "the pending file was opened $(opens varnatek.log.pending) times to read"
[ "$(opens varnatek.jnl)" -le 1 ] || fail "the journal was opened $(opens varnatek.jnl) times to read"
[ ! -e "$book/varnatek.log.pending" ] || fail "the pending file stayed"

pass
