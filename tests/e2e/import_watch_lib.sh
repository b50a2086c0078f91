# Shared by the tests of varnatek import --watch: the watch in the background,
# the game's runs written as the game writes them, and waits with a limit of
# their own. Sourced after lib.sh and import_lib.sh.

# start_watch NAME ARGS...: varnatek import --watch ARGS from $work, in the
# background, standard input not a terminal; its process in $watch, its
# output in $work/NAME.out and its messages in $work/NAME.err.
start_watch() {
  local name=$1
  shift
  (cd "$work" && exec "$bin" import --watch "$@" </dev/null >"$work/$name.out" 2>"$work/$name.err") &
  watch=$!
}
# The watch has made its first import and waits for a change. Its first
# import may publish a whole site first, which a sanitizer build on a busy
# machine takes more than ten seconds for: the wait allows a minute.
watching() { grep -qsF "for changes; TERM, INT or HUP ends the watch" "$work/$1.err"; }
wait_for_watching() { wait_long 60 "the watch to wait for a change" watching "$1"; }

# stop_watch SIGNAL: ends the watch by SIGNAL; it must end within 2 s with
# status 0.
stop_watch() {
  local started got=0
  started=$(date +%s%N)
  kill -s "$1" "$watch"
  wait "$watch" || got=$?
  local took=$((($(date +%s%N) - started) / 1000000))
  [ "$got" = 0 ] || fail "SIG$1 ended the watch with status $got"
  [ "$took" -lt 2000 ] || fail "SIG$1 took $took ms to end the watch"
}

# run_text K: the sample's statistics with the Kth run's times: Ayla's level 1
# at 58.(90-K) and Borek's level 2 at 1:40.(90-K), better with every run.
run_text() {
  local h
  h=$(printf %02d $((90 - $1)))
  sed -e "s/00:59:56    Ayla/00:58:$h    Ayla/" -e "s/01:41:49    Borek/01:40:$h    Borek/" "$src/examples/game/stats.txt"
}

# write_in_place FILE < TEXT: as a game that truncates its file and writes it
# in two pieces, the first ending inside a line.
write_in_place() {
  local text
  text=$(cat)
  : >"$1"
  printf '%s' "${text:0:400}" >>"$1"
  sleep 0.2 # the game between its two writes
  printf '%s\n' "${text:400}" >>"$1"
}

# write_by_rename FILE < TEXT: as a game that writes a new file and renames it
# over the old one.
write_by_rename() {
  cat >"$1.new"
  mv "$1.new" "$1"
}

# wait_within MS DESCRIPTION COMMAND...: polls COMMAND until it holds, failing
# once MS milliseconds have passed since $since (date +%s%N).
wait_within() {
  local limit=$1 what=$2
  shift 2
  while ! "$@"; do
    [ $((($(date +%s%N) - since) / 1000000)) -lt "$limit" ] || fail "$what not within $limit ms"
    sleep 0.05
  done
}
