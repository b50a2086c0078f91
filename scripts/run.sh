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
# installs them, and links both into ~/.local (bin/varnatek and
# share/man/man1/varnatek.1.gz), where a shell finds the program as varnatek
# and man-db its page, so that the README's commands work as written; it says
# so when it makes the links, and each time where ~/.local/bin is not on PATH.
# What it says of itself goes to standard error: standard output is the
# program's.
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

# link_once TARGET LINK: LINK made a symbolic link to TARGET where nothing
# has that name; true when it was made. A link to TARGET already there is
# left; anything else there is the user's, and told.
link_once() {
  local target=$1 link=$2
  [ "$(readlink "$link" 2>/dev/null)" != "$target" ] || return 1
  if [ -e "$link" ] || [ -L "$link" ]; then
    cmp -s "$target" "$link" ||
      echo "== ${link/#"$HOME"/\~} is not this build's and is left as it is (remove it for this build's)" >&2
    return 1
  fi
  mkdir -p "$(dirname "$link")" 2>/dev/null && ln -s "$target" "$link" 2>/dev/null
}

# link_into_home BUILD: the program and its man page linked into ~/.local, and
# where ~/.local/bin is not on PATH, what to type.
link_into_home() {
  [ -n "${HOME:-}" ] || return 0
  local build=$1 bin_dir=$HOME/.local/bin
  if link_once "$build/varnatek" "$bin_dir/varnatek"; then
    echo "== linked build/run/varnatek into ~/.local/bin, so that your shell finds it as varnatek" >&2
  elif [ ! -e "$bin_dir/varnatek" ]; then
    echo "== could not link build/run/varnatek into ~/.local/bin: call it build/run/varnatek" >&2
    return 0
  fi
  link_once "$build/doc/varnatek.1.gz" "$HOME/.local/share/man/man1/varnatek.1.gz" || true
  case ":$PATH:" in
    *":$bin_dir:"* | *":$bin_dir/:"*) ;;
    *)
      echo "== ~/.local/bin is not on your PATH yet: in this shell, type" >&2
      echo "     export PATH=\"\$HOME/.local/bin:\$PATH\"" >&2
      echo "   (Debian's usual ~/.profile adds it from your next login on)" >&2
      ;;
  esac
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

  link_into_home "$build"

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
