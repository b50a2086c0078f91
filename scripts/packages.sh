# The Debian packages the two commands need, in one place. Sourced by
# scripts/run.sh (the program's own build) and scripts/test.sh (every build
# and test), then `ensure_packages NAME...` installs the missing ones.

# What building the program takes: a compiler, CMake, Ninja and ncursesw.
run_packages=(g++ cmake ninja-build libncurses-dev)

# What the normal build's tests take besides (./scripts/test.sh --quick):
# GoogleTest and Google Benchmark, tmux and procps (pgrep) for the tests of
# the real binary, dpkg-dev and file for the Debian package and its
# dependencies, lintian to check the package, man-db to render the man page,
# python3 whose CSV and JSON readers check what the subcommands write, strace
# to hold the program at one system call, tidy to check the site's HTML, and
# git for the tests of several keepers sharing a book.
quick_test_packages=("${run_packages[@]}" git libgtest-dev libgmock-dev libbenchmark-dev tmux procps dpkg-dev file
  lintian man-db python3 strace tidy)

# Everything the whole test command takes besides: clang for the clang build
# and the fuzz build, and its runtime for the fuzzers (clang only recommends
# it, which --no-install-recommends skips); Chromium, its WebDriver and
# Selenium to open the published site in a browser, and a font for its text.
test_packages=("${quick_test_packages[@]}" clang libclang-rt-dev chromium chromium-driver python3-selenium
  fonts-dejavu-core)

# ensure_packages NAME...: installs those of the packages that are missing,
# with apt-get as root, through sudo otherwise; where neither can be done,
# prints the one command to run and exits with status 1.
ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  local install="apt-get install -y --no-install-recommends ${missing[*]}"
  local as_root=()
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "Missing packages: ${missing[*]}; this is not a Debian system: install them by hand." >&2
    exit 1
  elif [ "$(id -u)" = 0 ]; then
    as_root=()
  elif command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || [ -t 0 ]; }; then
    as_root=(sudo)
  else
    echo "Missing Debian packages: ${missing[*]}. As root, run:" >&2
    echo "  apt-get update && $install" >&2
    exit 1
  fi
  echo "== installing ${missing[*]}"
  local log
  log=$(mktemp)
  if ! { "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      "${missing[@]}"; } >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    rm -f "$log"
    echo "Installing failed. Run:" >&2
    echo "  ${as_root[*]}${as_root[*]:+ }apt-get update && ${as_root[*]}${as_root[*]:+ }$install" >&2
    exit 1
  fi
  rm -f "$log"
}
