#!/usr/bin/env bash
# The README's pictures of the published site, taken with headless Chromium:
# the sample game after its import, with a history of three days, is
# published, and the index at 1280x800 and the page of 4 INT at 360x800 (a
# phone) are kept as doc/site-index.png and doc/site-level.png.
# Usage: scripts/capture-site.sh [BUILD_DIR]
#   (default build/release: its varnatek publishes, and its tests' driver
#   lays out the sample with its history of three days)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build/release}")
driver=$build/tests/varnatek_publish_driver
[ -x "$driver" ] && [ -x "$build/varnatek" ] || { echo "no program or driver in $build: build the tests first" >&2; exit 2; }
# Debian's Python, which python3-selenium is installed for.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/book"
"$driver" --write-imported-sample "$work/book"
"$build/varnatek" publish --title "Best times" "$work/site" "$work/book" </dev/null
"$python" "$root/tests/e2e/site_browser.py" shoot "$work/site" "$root/doc"
