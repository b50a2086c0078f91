# `cmake --install --strip`, as the README gives it, into a scratch prefix
# gives the binary without its debug information, the man page and the
# documentation with the sample game; the man page renders and names every key
# of the player view.
source "$(dirname "$0")/lib.sh"
[ -n "$src" ] || fail "the source directory is needed"
build=$(dirname "$bin")
[ -f "$build/cmake_install.cmake" ] || fail "no install script beside the binary in $build"
need_tool man man-db "rendering the man page"

prefix=$work/prefix
grep -qxF '    sudo cmake --install build/install --strip' "$src/README.md" || fail "the README installs otherwise"
cmake --install "$build" --prefix "$prefix" --strip >"$work/install.log" 2>&1 ||
  fail "install failed: $(cat "$work/install.log")"
for file in bin/varnatek share/man/man1/varnatek.1.gz share/doc/varnatek/README.md \
  share/doc/varnatek/examples/README.md share/doc/varnatek/examples/game/stats.txt \
  share/doc/varnatek/examples/game/book/varnatek.dat; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/varnatek" ] || fail "the installed binary cannot be run"
objdump -h "$bin" | grep -F .debug_info >/dev/null || fail "the built binary has no debug information to strip"
installed_sections=$(objdump -h "$prefix/bin/varnatek") || fail "objdump cannot read the installed binary"
! grep -F .debug_ <<<"$installed_sections" || fail "the installed binary keeps its debug information"
[ "$("$prefix/bin/varnatek" --version)" = "$("$bin" --version)" ] || fail "the installed binary is not the built one"
cmp -s "$prefix/share/doc/varnatek/examples/game/book/varnatek.dat" "$src/examples/game/book/varnatek.dat" ||
  fail "the installed sample book differs from the sample"
[ -d "$prefix/share/doc/varnatek/examples/game/book/save" ] || fail "the sample has no save/"
expect_links_installed "$prefix/share/doc/varnatek/README.md"

# The page renders without a warning, in a UTF-8 locale and in none (as on a
# fresh account), where groff's ASCII output has no glyph beyond ASCII.
for locale in C.UTF-8 C; do
  LC_ALL=$locale MANWIDTH=80 man -l "$prefix/share/man/man1/varnatek.1.gz" >"$work/page" 2>"$work/warnings" ||
    fail "man -l failed in the $locale locale"
  [ ! -s "$work/warnings" ] || fail "man -l warned in the $locale locale: $(cat "$work/warnings")"
done
for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "THE PLAYER VIEW" "THE MULTIPLAYER VIEW" \
  "THE MODAL SCREENS" "EXIT STATUS" ENVIRONMENT; do
  grep -qx "$section" "$work/page" || fail "the page has no $section section"
done
# Every key of the player view stands in bold in its section (man keeps the
# bold as overstrike: the character, a backspace, the character again).
MAN_KEEP_FORMATTING=1 MANWIDTH=80 man -l "$prefix/share/man/man1/varnatek.1.gz" 2>/dev/null | perl -ne '
  (my $plain = $_) =~ s/.\x08//g;
  $in = $plain eq "THE PLAYER VIEW\n" ? 1 : $plain =~ /^[A-Z]/ ? 0 : $in;
  next unless $in;
  while (/((?:([^\x08])\x08\2)+)/g) { (my $word = $1) =~ s/.\x08//g; print "$word\n"; }' >"$work/bold"
for key in Left Right Up Down PgUp PgDn Tab Shift-Tab + = - Alt-= Alt-- Enter N F r R S L X I M m 0 9 A D H \
  Esc Ctrl-C Ctrl-Z; do
  grep -qxF -- "$key" "$work/bold" || fail "the player view's keys in the man page lack $key"
done
for text in "varnatek.dat" "varnatek.bak" "../stats.txt" "NNlvl.txt" "TERM" "ESCDELAY" "130"; do
  grep -qF -- "$text" "$work/page" || fail "the page does not mention $text"
done

pass
