#!/usr/bin/env bash
# Builds the program and starts it. Without arguments it starts on a copy of
# the sample game directory in the build tree, in the copy's book/ directory,
# so that examples/game/ itself never changes; the copy keeps the book between
# runs (remove build/run/game to start again from the sample). With arguments
# it starts in the directory the command was typed in and passes them on, so
# that `./scripts/run.sh DIR` opens the book in DIR and `./scripts/run.sh --new
# DIR` starts a new one there (DIR alone is refused where it holds no book).
set -euo pipefail
here=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/packages.sh
source "$root/scripts/packages.sh"
ensure_packages "${run_packages[@]}"

build="$root/build/run"
log="$build.log"
echo "== building varnatek in build/run (the first build takes a minute; output in build/run.log)"
mkdir -p "$root/build"
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF &&
  cmake --build "$build" --target varnatek -j "$(nproc 2>/dev/null || echo 2)"; } >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "the build failed; the whole output is in build/run.log" >&2
  exit 1
fi

if [ $# -gt 0 ]; then
  cd "$here"
  exec "$build/varnatek" "$@"
fi
game="$build/game"
if [ ! -d "$game" ]; then
  cp -R "$root/examples/game" "$game.tmp"
  mv "$game.tmp" "$game"
fi
echo "== starting on the sample copy in build/run/game/book"
exec "$build/varnatek" "$game/book"
