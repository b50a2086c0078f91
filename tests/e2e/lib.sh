# Shared by the tests of the real binary: each test runs the program in a tmux
# server of its own (its own socket), sends keys, and polls the pane for what
# it waits for, failing after 10 s. Sourced as: source lib.sh BINARY SOURCE_DIR
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 <varnatek-binary> [source-dir]" >&2
  exit 2
fi
bin=$(realpath "$1")
src=${2:-}
command -v tmux >/dev/null || {
  echo "tmux is required for this test" >&2
  exit 1
}

work=$(mktemp -d)
socket_base="varnatek-$(basename "$0" .sh)-$$"
sockets=()
# The sessions of the panes of the servers already killed: what still runs
# in them is ended with the test.
pane_sessions=()

# The processes, not yet ended, in the sessions given and below the processes
# given: live_processes "SESSION..." "PID...".
live_processes() {
  ps -e -o pid=,ppid=,sid=,stat= | awk -v sessions=" $(echo $1) " -v roots=" $(echo $2) " -v self=$$ '
    $4 !~ /^[ZX]/ { pid[NR] = $1; parent[$1] = $2; sid[$1] = $3 }
    END {
      for (i in pid) {
        p = pid[i]
        if (p == self) continue
        if (index(sessions, " " sid[p] " ")) { print p; continue }
        for (q = p; q != "" && q > 1; q = parent[q]) if (index(roots, " " q " ")) { print p; break }
      }
    }'
}

# end_server SOCKET: kills the tmux server on SOCKET and waits until what
# ran in its panes has ended, as a hang-up ends it; what is still there
# after 30 s is killed, and named.
outlived=""
end_server() {
  local socket=$1 panes i left
  panes=$(tmux -L "$socket" list-panes -a -F '#{pane_pid}' 2>/dev/null) || true
  pane_sessions+=($panes)
  tmux -L "$socket" kill-server 2>/dev/null || true
  [ -n "$panes" ] || return 0
  for ((i = 0; i < 600; i++)); do
    left=$(live_processes "$panes" "")
    [ -n "$left" ] || return 0
    sleep 0.05
  done
  # Every thread of the panes' sessions, the ended ones too, to tell why.
  outlived+="$(ps -L -o pid=,lwp=,ppid=,stat=,wchan:24=,pcpu=,args= -s "$(echo $panes | tr ' ' ',')")"$'\n'
  kill -KILL $left 2>/dev/null || true
}

# A tmux server on a socket of its own, after ending the test's last one.
# The socket is new each time: a client that connects while an old server is
# still shutting down fails.
fresh_server() {
  if [ ${#sockets[@]} -gt 0 ]; then end_server "$sock"; fi
  sock="$socket_base-${#sockets[@]}"
  sockets+=("$sock")
  target="$sock:0.0"
}
fresh_server

# At the end, passed or failed, the test leaves nothing running: its tmux
# servers and everything started in their panes, and the processes it
# started itself in the background. A program that outlives its terminal
# fails the test.
cleanup() {
  local status=$? s left
  trap - EXIT
  for s in "${sockets[@]}"; do end_server "$s"; done
  left=$(live_processes "${pane_sessions[*]}" "$(jobs -p 2>/dev/null | tr '\n' ' ')")
  [ -z "$left" ] || kill -KILL $left 2>/dev/null || true
  if [ -n "$outlived" ]; then
    printf 'FAIL: still running 30 s after its terminal was gone:\n%s' "$outlived" >&2
    [ "$status" != 0 ] || status=1
  fi
  # Ended processes may still be letting go of their files for a moment; the
  # scratch directory goes once they are done, and the test's status stays.
  for s in $(seq 100); do
    rm -rf "$work" 2>/dev/null && break
    sleep 0.05
  done
  exit "$status"
}
trap cleanup EXIT
# A test stopped from outside (CTest's Ctrl-C, a hang-up) cleans up too.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# No status line (the pane is then the whole window), and a dead pane stays
# so that its exit status and last screen can be read.
cat >"$work/tmux.conf" <<CONF
set -g status off
set -g remain-on-exit on
set -g default-terminal "${VARNATEK_TEST_TERM:-tmux-256color}"
set -g history-limit 5000
CONF

# -u: the client takes what the panes show as UTF-8 in any locale, the C
# locale of a fresh root too, so that the box characters and the marks come
# back as themselves.
t() { tmux -u -L "$sock" -f "$work/tmux.conf" "$@"; }

fail() {
  echo "FAIL: $*" >&2
  if t has-session 2>/dev/null; then
    echo "--- pane:" >&2
    t capture-pane -p -t "$target" >&2 || true
  fi
  exit 1
}

# start_in DIR COMMAND [COLUMNS ROWS]: a new session running COMMAND in DIR.
start_in() {
  local dir=$1 command=$2 columns=${3:-80} rows=${4:-50}
  t new-session -d -s "$sock" -x "$columns" -y "$rows" -c "$dir" "$command"
  watch_server "$sock"
}

# watch_server SOCKET: a session beside the test's in the server on SOCKET
# kills the server once the test's shell is gone, which its exit trap does
# not outlive when CTest kills it at its timeout.
watch_server() {
  tmux -L "$1" new-session -d -s watchdog \
    "while kill -0 $$ 2>/dev/null; do sleep 1; done; exec tmux -L '$1' kill-server"
}

# program_command [PREFIX [ARGUMENTS [THEN]]]: the shell's command line that
# runs the program and then prints "[exit STATUS]" and stays, so that the
# terminal the program left behind can be looked at (tmux hides the cursor of
# a dead pane and may drop the last output of a command that ends at once).
# PREFIX goes before the program, such as "env TERM=dumb" or "umask 027;";
# ARGUMENTS after it, its arguments and redirections, such as
# "--new game/book 2>err"; THEN is run after the exit status is printed.
program_command() {
  echo "${1:-} '$bin' ${2:-}; echo \"[exit \$?]\"; ${3:+$3; }exec sleep 3600"
}

# start_program DIR [--prefix PREFIX] [--args ARGUMENTS] [--then THEN]
# [--size COLUMNSxROWS]: the program in DIR (PREFIX, ARGUMENTS and THEN as for
# program_command), in a fresh server's terminal of 80x50 unless the size is
# given.
start_program() {
  local dir=$1 prefix="" args="" then="" size=80x50
  shift
  while [ $# -gt 0 ]; do
    [ $# -ge 2 ] || fail "start_program: $1 without its value"
    case $1 in
      --prefix) prefix=$2 ;;
      --args) args=$2 ;;
      --then) then=$2 ;;
      --size) size=$2 ;;
      *) fail "start_program: unknown option $1" ;;
    esac
    shift 2
  done
  fresh_server
  start_in "$dir" "$(program_command "$prefix" "$args" "$then")" "${size%x*}" "${size#*x}"
}

# start_on DIR [OPTION...]: the program on DIR in a fresh server, its first
# view, the player view, shown and the terminal taken (the options as for
# start_program). A book left in the multiplayer view starts there, which
# start_program and wait_for_program wait for.
start_on() {
  start_program "$@"
  wait_for_view
}
# wait_for_view: the player view is shown and the terminal taken.
wait_for_view() {
  wait_for_text "Press 'H' for help"
  wait_for_program
}

# open_and_leave DIR [OPTION...]: start_on, then left at once with Esc,
# status 0.
open_and_leave() {
  start_on "$@"
  t send-keys -t "$target" Escape
  expect_exit 0
}

# start_shell DIR [COMMAND]: an interactive shell in DIR in a fresh server,
# its prompt "$ " shown, for a test of what the program leaves to the shell
# that started it; COMMAND, which starts the program, is then typed into it
# and the program's first view waited for.
start_shell() {
  fresh_server
  start_in "$1" "env PS1='$ ' bash --norc --noprofile -i"
  wait_for_text '$'
  [ $# -lt 2 ] || {
    t send-keys -t "$target" "$2" Enter
    wait_for_view
  }
}

# type_time [DIGITS [SHOWN]]: Enter and DIGITS (five, 12345 unless given)
# over the cell under the cursor, then waits for SHOWN on the screen
# (1:23.45 for 12345; none is waited for where SHOWN is given empty).
type_time() {
  local digits=${1:-12345}
  local shown=${2-1:23.45}
  t send-keys -t "$target" Enter $(echo "$digits" | sed 's/./& /g')
  [ -z "$shown" ] || wait_for_text "$shown"
}

# answer_box KEY PROMPT TEXT: opens the box of KEY (n, s, l, ...), waits for
# "PROMPT:", types TEXT as it stands and Enter, and waits for the box to
# close.
answer_box() {
  t send-keys -t "$target" "$1"
  wait_for_text "$2:"
  t send-keys -t "$target" -l "$3"
  t send-keys -t "$target" Enter
  wait_for_no_text "$2:"
}

# start_and_type_time DIR [OPTION...]: start_on, then 1:23.45 typed over the
# first cell and waited for on the screen.
start_and_type_time() {
  start_on "$@"
  type_time
}

# book_tool COMMAND BOOK ...: reads and writes a book's fields (a time, a
# name, a preset's rows) in a book directory or a file of the store file's
# form, through the program's own codec (tests/support/book_tool.cpp names
# its commands), so that no script restates where a field lies in the file.
book_tool_program=${VARNATEK_BOOK_TOOL:-$(dirname "$bin")/tests/varnatek_book_tool}
book_tool() { "$book_tool_program" "$@"; }
# first_time BOOK: the time in the first cell (row 1 on 1 INT).
first_time() { book_tool get "$1" time 1 1; }
# journal_holds DIR [TIME]: DIR's journal is there, with TIME (in
# hundredths) in the first cell where given; wait_for_journal DIR [TIME]
# waits for it.
journal_holds() { [ -f "$1/varnatek.jnl" ] && { [ $# -lt 2 ] || [ "$(first_time "$1/varnatek.jnl")" = "$2" ]; }; }
wait_for_journal() { wait_until "the journal${2:+ to hold the time $2}" journal_holds "$@"; }

# second_program DIR: a second program on DIR, in a window of its own in the
# same server, run to its end; second_text then holds that window's text,
# with "[second exit STATUS]" last.
second_program() {
  t new-window -t "$sock" -c "$1" "'$bin'; echo \"[second exit \$?]\"; exec sleep 3600"
  second="$sock:1.0"
  wait_until "the second program to end" second_done
}
second_text() { t capture-pane -p -t "$second"; }
second_done() { second_text | grep -F "[second exit" >/dev/null; }

# skip REASON: the test cannot run here; CTest counts it as skipped.
skip() {
  echo "SKIP: $*" >&2
  exit 77
}

# need_tool COMMAND PACKAGE WHAT: skips the test, naming WHAT needs COMMAND,
# where COMMAND is not installed (a build made by hand on a bare machine).
# scripts/test.sh installs PACKAGE and names it in VARNATEK_INSTALLED: there a
# missing COMMAND fails the test, so that CI never skips it.
need_tool() {
  command -v "$1" >/dev/null && return 0
  case " ${VARNATEK_INSTALLED:-} " in
    *" $2 "*) fail "$1 is not installed, though scripts/test.sh installed $2 for $3" ;;
  esac
  skip "$3 needs $1, which is not installed (Debian package $2)"
}

# user_copy FILE: prints the path of a copy of FILE (its name and mode kept)
# in the test's work directory, for another user the test runs the program
# as: they may not enter the checkout or the build (a clone in a home, or in
# a directory made by mktemp -d, is 0700), but may enter the work directory.
user_copy() {
  local dir
  chmod 755 "$work"
  mkdir -p -m 755 "$work/copies"
  dir=$(mktemp -d "$work/copies/XXXX")
  chmod 755 "$dir"
  cp "$1" "$dir/" && chmod go+r "$dir/$(basename "$1")"
  echo "$dir/$(basename "$1")"
}

# normal_user: sets as_user to the command that runs a command as a normal
# user: none for a test that runs as one, and for root setpriv to the user
# and group user_ids (nobody), who may be given files with chown; fails where
# root has no setpriv, which the caller skips for ("normal_user || skip ...").
# Root reads and writes anything, so a fault of permissions needs this.
user_ids=65534:65534
normal_user() {
  as_user=()
  [ "$(id -u)" = 0 ] || return 0
  command -v setpriv >/dev/null || return 1
  as_user=(setpriv --reuid="${user_ids%:*}" --regid="${user_ids#*:}" --clear-groups)
}

# For a test that mounts a disk of its own: skips the test where no private
# mount namespace can be made, and otherwise sets as_root to the command
# that runs a command in a new one ("$as_root sh script"): root's own, or
# for another user one inside a user namespace of their own, where they are
# root. in_namespace PID COMMAND... runs COMMAND in the namespace of PID.
need_mount_namespace() {
  if [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null; then
    as_root="unshare -m"
    enter_namespace=(nsenter -m)
  elif unshare -rm true 2>/dev/null; then
    as_root="unshare -rm"
    enter_namespace=(nsenter -U -m --preserve-credentials)
  else
    skip "no private mount namespace can be made here, not even in a user namespace"
  fi
}
in_namespace() {
  local pid=$1
  shift
  "${enter_namespace[@]}" -t "$pid" "$@"
}

# What the pane receives from now on is kept in $work/bytes.
keep_bytes() { t pipe-pane -t "$target" -o "cat >>'$work/bytes'"; }
# The bytes kept hold a bell (BEL, or the visual bell's ESC g); bells counts
# the BELs.
bell_rang() { [ -f "$work/bytes" ] && grep -q -a -e $'\a' -e $'\033g' "$work/bytes"; }
bells() { [ -f "$work/bytes" ] && tr -cd '\a' <"$work/bytes" | wc -c || echo 0; }
# A write of the journal, which runs beside the key waits, has failed: its
# bell comes with the next key, here one that does nothing. Needs keep_bytes.
journal_rang() {
  t send-keys -t "$target" z
  bell_rang
}
wait_for_journal_bell() { wait_until "the bell for the journal's failed write" journal_rang; }

# The process id of the program in the pane: started by start_program (in a
# session of its own too, as under setsid), or further down in the pane's
# session (by a shell, or a mount namespace's script).
program_pid() {
  local pane
  pane=$(pane_format '#{pane_pid}')
  pgrep -P "$pane" -x varnatek || pgrep -s "$pane" -x varnatek
}

# sample NAME: a fresh copy of the sample game in $work/NAME; prints its book
# directory.
sample() {
  [ -n "$src" ] || fail "the source directory is needed for the sample game"
  rm -rf "${work:?}/$1"
  cp -R "$src/examples/game" "$work/$1"
  echo "$work/$1/book"
}

# A fresh book directory inside the test's scratch space.
new_dir() {
  local dir
  dir=$(mktemp -d "$work/book.XXXX")
  echo "$dir"
}

pane_text() { t capture-pane -p -t "$target"; }
# The pane with its scrollback, for what scrolled off the top.
pane_history() { t capture-pane -p -S - -t "$target"; }
pane_format() { t display -p -t "$target" "$1"; }

# wait_until DESCRIPTION COMMAND...: polls COMMAND for up to 10 s (time
# enough for a sanitizer build with every processor busy).
wait_until() { wait_long 10 "$@"; }
# wait_long SECONDS DESCRIPTION COMMAND...: wait_until with a limit of its
# own, for what waits on a build.
wait_long() {
  local limit=$1 what=$2 i
  shift 2
  for ((i = 0; i < limit * 20; i++)); do
    if "$@"; then return 0; fi
    sleep 0.05
  done
  fail "timed out after $limit s waiting for $what"
}

# kill_and_wait SIGNAL PID: sends the signal and waits until the process has
# ended (and so let go of the book's lock).
# A process that has ended but is not yet reaped (a zombie) holds nothing.
process_gone() { [ -z "$(ps -o stat= -p "$1" 2>/dev/null | grep -v '^[ZX]')" ]; }
kill_and_wait() {
  kill -s "$1" "$2"
  wait_until "process $2 to end" process_gone "$2"
}

has_text() { pane_text | grep -F -- "$1" >/dev/null; }
lacks_text() { ! pane_text | grep -F -- "$1" >/dev/null; }
history_has_text() { pane_history | grep -F -- "$1" >/dev/null; }
wait_for_text() { wait_until "\"$1\" on the screen" has_text "$1"; }
wait_for_no_text() { wait_until "\"$1\" gone from the screen" lacks_text "$1"; }

# Waits for the program started by start_program to end and checks its exit
# status.
expect_exit() {
  local want=$1 got
  wait_until "the program to exit" exit_status_shown
  got=$(exit_status)
  [ "$got" = "$want" ] || fail "exit status $got, expected $want"
}
exit_status() { pane_history | sed -n 's/^\[exit \([0-9]*\)\]$/\1/p' | tail -n 1; }
exit_status_shown() { [ -n "$(exit_status)" ]; }

# The program has taken the terminal: full-screen mode, cursor hidden, and
# the first screen shown (it hides the cursor when it first waits for a key).
wait_for_program() {
  wait_until "the program to take the terminal" program_running
}
program_running() { [ "$(pane_format '#{alternate_on}#{cursor_flag}')" = 10 ]; }

# The terminal is given back: normal screen, cursor shown, cursor keys in
# normal mode.
expect_terminal_restored() {
  local modes
  modes=$(pane_format 'alternate=#{alternate_on} cursor=#{cursor_flag} keypad=#{keypad_cursor_flag}')
  [ "$modes" = "alternate=0 cursor=1 keypad=0" ] || fail "terminal not restored: $modes"
}

expect_no_file() {
  [ ! -e "$1" ] || fail "$1 was written"
}

# The store file's size: a whole book, whatever it holds.
store_file_bytes=39410
# expect_store_file DIR: the book directory's store file was written whole.
expect_store_file() { expect_size "$1/varnatek.dat" "$store_file_bytes"; }

expect_size() {
  local file=$1 want=$2 got
  [ -f "$file" ] || fail "$file was not written"
  got=$(stat -c %s "$file")
  [ "$got" = "$want" ] || fail "$file has $got bytes, expected $want"
}

pass() { echo "PASS: $(basename "$0" .sh)"; }

# expect_one_error_line [WHAT]: the pane and its scrollback hold one line of
# the program's errors ("varnatek: ..."), as a failure told at the exit is.
expect_one_error_line() {
  local count
  count=$(pane_history | grep -c '^varnatek: ') || true
  [ "$count" = 1 ] || fail "${1:+$1: }expected one error line, got $count"
}

# expect_links_installed README: every relative link of the installed README
# (pictures and pages) names a file installed beside it.
expect_links_installed() {
  local readme=$1 link count=0
  [ -f "$readme" ] || fail "$readme is not installed"
  while read -r link; do
    count=$((count + 1))
    [ -f "$(dirname "$readme")/$link" ] || fail "the installed README links $link, which is not installed"
  done < <(grep -o '](\([^)]*\))' "$readme" | sed 's/^](//; s/)$//' | grep -v -E '^([a-z]+:|#)')
  [ "$count" -gt 0 ] || fail "the installed README shows no picture"
  ! grep -F 'scripts/' "$readme" || fail "the installed README speaks of the source tree's scripts"
}

# Row N of the pane (1-based) without its leading and trailing blanks.
pane_row() { pane_text | sed -n "${1}p" | sed 's/^ *//; s/ *$//'; }
row_is() { [ "$(pane_row "$1")" = "$2" ]; }
wait_for_row() { wait_until "row $1 to read \"$2\"" row_is "$1" "$2"; }
# Row N holds TEXT somewhere (blanks inside TEXT count).
row_has() { pane_text | sed -n "${1}p" | grep -F -- "$2" >/dev/null; }
wait_for_in_row() { wait_until "row $1 to hold \"$2\"" row_has "$1" "$2"; }

# The shell's screen after the program was ended by a signal holds none of
# its view: remember_view takes the rows on the screen while the program
# runs, and expect_view_gone fails when any of them, whole, is left in the
# pane or its scrollback once the program has given the terminal back.
remember_view() {
  view_rows=$(pane_text | sed 's/^ *//; s/ *$//' | grep -v '^$' | LC_ALL=C sort -u) || true
  [ -n "$view_rows" ] || fail "no view on the screen to remember"
}
expect_view_gone() {
  local left
  left=$(pane_history | sed 's/^ *//; s/ *$//' | grep -Fx -f <(printf '%s\n' "$view_rows")) || true
  [ -z "$left" ] || fail "$(printf 'the view was left in the shell'"'"'s screen:\n%s' "$left")"
}
