#!/usr/bin/env bash
# Checks that the sources' includes only ever go down the floors of the
# program: every #include "..." of a file under src/ must reach a folder its
# own folder may depend on, and only src/app/main.cpp and src/terminal/tty/
# may reach the tty or include ncurses. Prints each include that goes up and
# fails; prints nothing and passes otherwise.
#
#   scripts/check-floors.sh [SOURCE_DIR]     (default: the src/ beside this script)
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}
src=$(cd "$src" && pwd)

# What each folder may include besides itself: lower floors only. A new
# folder under src/ needs its line here.
declare -A may_include=(
  [files]=""
  [times]=""
  [terminal]="files"
  [book]="files times"
  [exchange]="book files times"
  [views]="book times terminal files"
  [site]="book times exchange files"
  [app]="views site exchange book times files terminal"
  # The two places that talk to the terminal itself.
  [tty]="terminal files"
  [main]="app views site exchange book times files terminal tty"
)

# Sets floor to the floor a file under src/ stands on.
floor_of() {
  case $1 in
    app/main.cpp) floor=main ;;
    terminal/tty/*) floor=tty ;;
    */*) floor=${1%%/*} ;;
    *) floor="(top)" ;;
  esac
}

# The curses and terminfo headers.
curses_header='^<(n?cursesw?/.*|n?curses(_dll)?\.h|term\.h|termcap\.h|unctrl\.h|panel\.h|menu\.h|form\.h|eti\.h)>$'

problems=0
report() {
  echo "$1" >&2
  problems=$((problems + 1))
}

# Every file stands on a floor.
while IFS= read -r rel; do
  floor_of "$rel"
  [ -n "${may_include[$floor]+set}" ] ||
    report "$rel: src/${rel%%/*}/ has no floor; give it one in scripts/check-floors.sh"
done < <(cd "$src" && find . -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | sort)

# Every include goes to the file's own floor or one below it. One grep finds
# them all: reading the files line by line in the shell is slow.
while IFS= read -r record; do
  rel=${record%%:*}
  record=${record#*:}
  line=${record%%:*}
  text=${record#*:}
  floor_of "$rel"
  from=$floor
  [ -n "${may_include[$from]+set}" ] || continue
  allowed=" $from ${may_include[$from]} "
  [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*(.*)$ ]] || continue
  include=${BASH_REMATCH[1]}
  if [[ $include =~ ^(\<[^>]*\>) ]]; then
    header=${BASH_REMATCH[1]}
    if [[ $header =~ $curses_header ]] && [ "$from" != tty ] && [ "$from" != main ]; then
      report "$rel:$line: includes $header; only src/app/main.cpp and src/terminal/tty/ talk to ncurses"
    fi
    continue
  fi
  if ! [[ $include =~ ^\"([^\"]*)\" ]]; then
    report "$rel:$line: an include that cannot be read: $include"
    continue
  fi
  name=${BASH_REMATCH[1]}
  # As the compiler looks: beside the including file, then in src/.
  target=""
  for candidate in "$src/${rel%/*}/$name" "$src/$name"; do
    if [ -f "$candidate" ]; then
      target=$candidate
      [[ $name == *..* ]] && target=$(realpath "$candidate")
      break
    fi
  done
  if [ -z "$target" ]; then
    report "$rel:$line: includes \"$name\", which is nowhere under src/"
    continue
  fi
  case $target in
    "$src"/*) ;;
    *) report "$rel:$line: includes \"$name\" from outside src/"; continue ;;
  esac
  floor_of "${target#"$src"/}"
  if [[ $allowed != *" $floor "* ]]; then
    report "$rel:$line: $from/ includes ${target#"$src"/}, a floor it may not depend on"
  fi
done < <(cd "$src" && grep -rn -E --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include' . |
  sed 's|^\./||' | sort)

if [ $problems -gt 0 ]; then
  echo "$problems include(s) go up a floor" >&2
  exit 1
fi
