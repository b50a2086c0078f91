# The site's folder is the site's own: links where its sub-folders and files
# go lead nothing out of it and lend no rights; a folder that is no directory
# is refused by name with nothing written; publishes into one folder at once
# each leave a complete site, the later ones waiting for the folder's lock;
# and a publish says in one line where the site is and how much changed.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/site_lib.sh"

mkdir "$work/book"
site_tool full-book "$work/book" || fail "cannot write the full book"
cd "$work"

# What the folder holds beside its manifest and the state left for the next
# publish: every file, no temporary one, and exactly the files the manifest
# names.
site_complete() {
  local out=$1
  [ -f "$out/varnatek-site.txt" ] || return 1
  ! find "$out" -name '*.vtk-tmp-*' | grep -q . || return 1
  diff <( (tail -n +2 "$out/varnatek-site.txt"; echo varnatek-site.txt; echo varnatek-site-state.txt) | sort) \
    <(cd "$out" && find . -type f ! -name varnatek-site-replay.bin -printf '%P\n' | sort) >/dev/null
}
umask 022

# The line after success names OUT as typed, the files (no page for the two
# record rows), and those changed.
publish_site out book 2>err || fail "the first publish: $(cat err)"
[ "$(cat err)" = "varnatek: published 193 files in out (193 changed)" ] || fail "first publish said: $(cat err)"
site_complete out || fail "the first site is not complete"
publish_site ./out book 2>err || fail "the second publish: $(cat err)"
[ "$(cat err)" = "varnatek: published 193 files in out (0 changed)" ] || fail "second publish said: $(cat err)"

# player/ a link to a folder outside, which holds a page the manifest names;
# index.html a link to a setuid file. A player then goes from the book.
mkdir elsewhere
cp out/player/full057.html out/player/full003.html elsewhere/
rm -r out/player
ln -s "$work/elsewhere" out/player
printf 'mine' >setuid
chmod 4755 setuid
rm out/index.html
ln -s "$work/setuid" out/index.html
listing() { find elsewhere setuid -printf '%p %m %s\n' | sort; cksum elsewhere/* setuid; }
before=$(listing)
site_tool empty-row book 57 || fail "cannot empty row 57"
publish_site out book 2>err || fail "the publish over links: $(cat err)"
[ "$(listing)" = "$before" ] || fail "a link's target changed: $(diff <(echo "$before") <(listing) | head -n 5)"
[ -d out/player ] && [ ! -L out/player ] || fail "player/ is still a link"
[ -f out/index.html ] && [ ! -L out/index.html ] || fail "index.html is still a link"
[ "$(stat -c %a out/index.html)" = 644 ] || fail "index.html has mode $(stat -c %a out/index.html)"
[ ! -e out/player/full057.html ] || fail "the gone player's page is in the site"
site_complete out || fail "the site over links is not complete"
grep -E '^varnatek: published 192 files in out \([0-9]+ changed, 1 removed\)$' err >/dev/null ||
  fail "the publish over links said: $(cat err)"

# OUT that is no directory: refused by name, status 2, nothing written.
printf 'mine' >afile
ln -s "$work/afile" to-a-file
ln -s "$work/nothing" to-nothing
for out in afile to-a-file to-nothing afile/site; do
  status=0
  publish_site "$out" book 2>err || status=$?
  [ "$status" = 2 ] || fail "publish into $out returned $status"
  grep -E "^varnatek: cannot publish into $out: .+$" err >/dev/null || fail "publish into $out said: $(cat err)"
  [ "$(wc -l <err)" = 1 ] || fail "publish into $out said more: $(cat err)"
done
[ "$(cat afile)" = mine ] && [ ! -e nothing ] || fail "something was written for a folder refused"

# Publishes at once into one new folder, again and again: each returns 0
# and the folder holds a complete site.
for round in 1 2 3 4 5 6; do
  pids=()
  for n in 1 2 3 4; do
    publish_site "at-once-$round" book 2>"err-$round-$n" &
    pids+=($!)
  done
  for n in 1 2 3 4; do
    wait "${pids[$((n - 1))]}" || fail "round $round, publish $n: $(cat "err-$round-$n")"
    grep -E "^varnatek: published 192 files in at-once-$round " "err-$round-$n" >/dev/null ||
      fail "round $round, publish $n said: $(cat "err-$round-$n")"
  done
  site_complete "at-once-$round" || fail "round $round left an incomplete site"
done

# No page keeps a mode bit beyond 0777, whether it changed or not; a
# directory put where a page of the last publish stood is left alone, with
# no error, once the site has that page no longer.
publish_site modes book 2>err || fail "the publish for the modes: $(cat err)"
chmod 4755 modes/style.css
chmod 6755 modes/index.html
chmod 4644 modes/level/01.html
[ "$(stat -c %a modes/style.css modes/index.html modes/level/01.html | tr '\n' ' ')" = "4755 6755 4644 " ] ||
  fail "the modes were not set: $(stat -c %a modes/style.css modes/index.html modes/level/01.html)"
rm modes/player/full003.html
mkdir modes/player/full003.html
printf 'mine' >modes/player/full003.html/notes.txt
site_tool empty-row book 3 || fail "cannot empty row 3"
publish_site modes book 2>err || fail "the publish over the modes: $(cat err)"
grep -E '^varnatek: published 191 files in modes \([0-9]+ changed\)$' err >/dev/null ||
  fail "the publish over the modes said: $(cat err)"
[ "$(stat -c %a modes/style.css modes/index.html modes/level/01.html | tr '\n' ' ')" = "755 755 644 " ] ||
  fail "modes after the publish: $(stat -c %a modes/style.css modes/index.html modes/level/01.html)"
[ "$(cat modes/player/full003.html/notes.txt)" = mine ] || fail "the directory in a page's place changed"
! grep -x player/full003.html modes/varnatek-site.txt >/dev/null || fail "the manifest lists the directory"
publish_site modes book 2>err || fail "the publish after the modes: $(cat err)"
[ "$(cat err)" = "varnatek: published 191 files in modes (0 changed)" ] || fail "the publish after said: $(cat err)"

# A publish while another holds the folder says it waits, writes nothing,
# and goes on when the folder is free.
mkdir held
# The holder ends by itself after 30 s, should the test fail before it lets go.
flock held sh -c 'touch holding; for i in $(seq 600); do [ -e release ] && break; sleep 0.05; done' &
holder=$!
holding() { [ -e holding ]; }
wait_until "the folder's lock" holding
publish_site held book 2>err &
publisher=$!
waits() { grep -F "varnatek: another publish is writing into held; waiting" err >/dev/null; }
wait_until "publish to say it waits" waits
[ -z "$(ls -A held)" ] || fail "publish wrote while the folder was held: $(ls -A held)"
touch release
wait "$holder"
wait "$publisher" || fail "the waiting publish: $(cat err)"
site_complete held || fail "the waiting publish left an incomplete site"
pass
