#!/usr/bin/env bash
# Builds the program and starts it on a copy of the sample game directory in
# the build tree, in the copy's book/ directory, so that examples/game/ itself
# never changes. The copy keeps the book between runs; remove build/run/game
# to start again from the sample. Arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/run"
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)

cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target varnatek -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

game="$build/game"
if [ ! -d "$game" ]; then
  cp -R "$root/examples/game" "$game.tmp"
  mv "$game.tmp" "$game"
fi
cd "$game/book"
exec "$build/varnatek" "$@"
