#!/usr/bin/env bash
# Builds the program and starts it. Without arguments it starts on a copy of
# the sample game directory in the build tree, in the copy's book/ directory,
# so that examples/game/ itself never changes; the copy keeps the book between
# runs (remove build/run/game to start again from the sample). A subcommand
# (import, export, history, publish) works on that copy too unless its
# arguments name a book directory, so that `./scripts/run.sh export --totals`
# prints the sample's totals. Other arguments are passed on as they are, in
# the directory the command was typed in, so that `./scripts/run.sh DIR` opens
# the book in DIR and `./scripts/run.sh --new DIR` starts a new one there.
# It builds the program with its man page, so that `cmake --install build/run`
# installs them. What it says of itself goes to standard error: standard
# output is the program's.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# with_sample_book BINARY BOOK ARGUMENT...: sets arguments to ARGUMENT..., with
# BOOK added as the book directory where ARGUMENT... are a subcommand that
# names none. Whether they do is the program's own parser's to say: given
# three more operands than the user typed, it names the first it has no
# room for, and when that is the second, the user's arguments left one place,
# the book directory's. (No subcommand takes more than two operands, so the
# parse always fails, and a parse only reads its arguments.)
with_sample_book() {
  local binary=$1 book=$2
  shift 2
  arguments=("$@")
  case "${1:-}" in
    import | export | history | publish) ;;
    *) return 0 ;;
  esac
  local probe=$book/.no-such-operand- refusal
  refusal=$("$binary" "$@" "${probe}1" "${probe}2" "${probe}3" 2>&1 >/dev/null </dev/null) || true
  if grep -qxF "varnatek: unexpected argument \"${probe}2\"" <<<"$refusal"; then arguments+=("$book"); fi
}

main() {
  local here
  here=$(pwd)
  # shellcheck source=scripts/packages.sh
  source "$root/scripts/packages.sh"
  ensure_packages "${run_packages[@]}"

  local build="$root/build/run"
  local log="$build.log"
  local first=""
  [ -f "$build/build.ninja" ] || first="the first build takes a minute; "
  echo "== building varnatek in build/run (${first}output in build/run.log)" >&2
  mkdir -p "$root/build"
  if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF &&
    cmake --build "$build" --target varnatek varnatek_docs -j "$(nproc 2>/dev/null || echo 2)"; } >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "the build failed; the whole output is in build/run.log" >&2
    exit 1
  fi

  local game="$build/game"
  if [ ! -d "$game" ]; then
    cp -R "$root/examples/game" "$game.tmp"
    mv "$game.tmp" "$game"
  fi
  if [ $# -gt 0 ]; then
    cd "$here"
    with_sample_book "$build/varnatek" "$game/book" "$@"
    [ ${#arguments[@]} = $# ] || echo "== $1 on the sample copy in build/run/game/book" >&2
    exec "$build/varnatek" "${arguments[@]}"
  fi
  echo "== starting on the sample copy in build/run/game/book" >&2
  exec "$build/varnatek" "$game/book"
}

# Sourced by its test, which calls with_sample_book.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then main "$@"; fi
