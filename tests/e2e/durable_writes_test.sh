# What the real binary writes to keep is on the disk before it says it is
# done: strace follows its flushes, and every file of the book it wrote was
# flushed, renamed into place and then its directory flushed (the history,
# appended to, flushed and then its directory) before the program ended. An
# import of the sample (the store file, its backup, the history and its
# pending file) and a session that types a time (the journal too).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/history_lib.sh"
need_tool strace strace "watching the program's flushes to the disk"
strace -f -qq -o /dev/null true 2>/dev/null || skip "strace cannot trace a program here (no ptrace)"

# The system calls that make a file last, each with the path of its
# descriptors; the leak checker of the sanitizer build cannot work under a
# tracer.
traced="env ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -qq -y -o $work/trace \
  -e trace=fsync,fdatasync,rename,renameat,renameat2,link,linkat,openat"

# expect_durable BOOK FILE...: in $work/trace, each FILE of BOOK was made to
# last in this order before the program ended: for a file put in place by a
# rename, its bytes flushed (a temporary file of its name, or for the backup
# the old store file linked to one), the rename, then a flush of BOOK; for
# the history, a flush of the file itself and then of BOOK.
expect_durable() {
  local book=$1 file problem
  shift
  book=$(realpath "$book")
  for file in "$@"; do
    problem=$(awk -v dir="$book" -v file="$file" '
      function quoted_last(line,   parts, n) { n = split(line, parts, "\""); return parts[n - 1] }
      function base(path) { sub(/.*\//, "", path); return path }
      main == "" { main = $1 }
      $1 == main && /\+\+\+ exited/ { ended = 1 }
      ended { next }
      / (fsync|fdatasync)\(/ {
        path = $0; sub(/^[^<]*</, "", path); sub(/>.*$/, "", path)
        if (path == dir) { if (stage == 2) stage = 3; next }
        name = base(path)
        if (stage < 3 && (name == file || index(name, "." file ".vtk-tmp-") == 1)) {
          stage = 1; if (name == file) stage = 2
        }
        next
      }
      / (link|linkat)\(/ && index(base(quoted_last($0)), "." file ".vtk-tmp-") == 1 { if (stage < 3) stage = 1; next }
      / (rename|renameat|renameat2)\(/ && base(quoted_last($0)) == file && / = 0$/ { if (stage == 1) stage = 2; next }
      END {
        if (stage == 3) exit
        if (stage == 0) print "was never flushed"
        if (stage == 1) print "was flushed but not put in place"
        if (stage == 2) print "is in place but its directory was not flushed after"
      }' "$work/trace")
    [ -z "$problem" ] || fail "$file $problem: $(grep -F -e "$file" -e "<$book>" "$work/trace" | tail -n 12)"
  done
}

# An import of the sample's statistics, by the subcommand.
new_game
rm -f "$work/trace"
(cd "$game" && $traced "$bin" import book </dev/null >"$work/out" 2>"$work/err") ||
  fail "the import exited with $?: $(cat "$work/err")"
[ "$(wc -l <"$work/out")" -gt 10 ] || fail "the import listed no changes: $(cat "$work/out")"
expect_durable "$book" varnatek.log.pending varnatek.dat varnatek.bak varnatek.log

# A session: a time typed (the journal keeps it) and Esc saves it.
new_game
rm -f "$work/trace"
start_and_type_time "$book" --prefix "$traced"
wait_for_journal "$book"
expect_durable "$book" varnatek.jnl
leave
expect_durable "$book" varnatek.log.pending varnatek.dat varnatek.bak varnatek.log
pass
