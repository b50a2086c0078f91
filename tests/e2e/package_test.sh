# `cpack -G DEB` builds a package with the installed files and the run-time
# dependencies the binary really has; its binary, unpacked into a scratch
# root, starts on a copy of the sample under tmux. Nothing is installed.
source "$(dirname "$0")/lib.sh"
[ -n "$src" ] || fail "the source directory is needed"
build=$(dirname "$bin")
[ -f "$build/CPackConfig.cmake" ] || fail "no CPack configuration beside the binary in $build"
for tool_package in cpack:cmake dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev objdump:binutils ldd:libc-bin \
  lintian:lintian lintian-explain-tags:lintian; do
  need_tool "${tool_package%%:*}" "${tool_package#*:}" "building and checking the package"
done

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
version=$(sed -n 's/^project(varnatek VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
arch=$(dpkg --print-architecture)
deb=$work/out/varnatek_${version}_${arch}.deb
[ -f "$deb" ] || fail "no package varnatek_${version}_${arch}.deb: $(ls "$work/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = varnatek ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version $(field Version), expected $version"
[ "$(field Section)" = utils ] || fail "section $(field Section)"
[ "$(field Architecture)" = "$arch" ] || fail "architecture $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no maintainer"
# The fuller terminfo database, which the refusal of an unknown terminal type names.
[ "$(field Recommends)" = "ncurses-term, git" ] || fail "recommends \"$(field Recommends)\", expected ncurses-term, git"
[ "$(field Description | wc -l)" -ge 3 ] || fail "no paragraph in the description: $(field Description)"

# The contents: the installed files, each once, owned by root.
dpkg-deb -c "$deb" >"$work/contents"
awk '$1 !~ /^d/ {print $6}' "$work/contents" | sort >"$work/files"
{
  printf './usr/bin/varnatek\n./usr/share/man/man1/varnatek.1.gz\n'
  for doc in README.md changelog.gz copyright player-view.svg multiplayer-view.svg examples/README.md; do
    echo "./usr/share/doc/varnatek/$doc"
  done
  (cd "$src/examples" && find game -type f | sed 's|^|./usr/share/doc/varnatek/examples/|')
} | sort >"$work/expected"
diff "$work/expected" "$work/files" >"$work/diff" || fail "package contents differ: $(cat "$work/diff")"
awk '$2 != "root/root" {print}' "$work/contents" | grep . && fail "files not owned by root"

# Debian's own checker finds no error and no warning; a warning may be
# overridden (with its reason beside it in the override file), an error never.
lintian --fail-on error,warning --show-overrides "$deb" >"$work/lintian" 2>&1 ||
  fail "lintian: $(grep -v 'running with root privileges' "$work/lintian")"
grep -E '^[EW]: ' "$work/lintian" && fail "lintian reported the lines above"
for tag in $(sed -n 's/^O: [^ ]* \([^ ]*\).*/\1/p' "$work/lintian"); do
  lintian-explain-tags "$tag" | grep -x 'N:   Visibility: error' >/dev/null && fail "the package overrides the error $tag"
done

# The dependencies: one package for each shared library the binary needs.
dpkg-deb -x "$deb" "$work/unpacked"
packaged=$work/unpacked/usr/bin/varnatek
ldd "$packaged" >"$work/ldd"
for lib in $(objdump -p "$packaged" | awk '$1 == "NEEDED" {print $2}'); do
  path=$(awk -v lib="$lib" '$1 == lib {print $3} $1 ~ "/" lib "$" {print $1}' "$work/ldd")
  [ -n "$path" ] || fail "ldd does not find $lib"
  { dpkg-query -S "$path" 2>/dev/null || dpkg-query -S "$(realpath "$path")"; } | sed -n '1s/:.*//p'
done | sort -u >"$work/needed"
field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort -u >"$work/depends"
[ -s "$work/needed" ] || fail "found no library the binary needs"
diff "$work/needed" "$work/depends" >"$work/diff" || fail "Depends differ from the libraries needed: $(cat "$work/diff")"

# The installed README shows what is installed beside it.
expect_links_installed "$work/unpacked/usr/share/doc/varnatek/README.md"

# The packaged binary on a copy of the packaged sample.
cp -R "$work/unpacked/usr/share/doc/varnatek/examples/game" "$work/game"
bin=$packaged
start_on "$work/game/book"
wait_for_text "Eero            Cosmin            Ayla"
t send-keys -t "$target" Escape
expect_exit 0
expect_terminal_restored

pass
