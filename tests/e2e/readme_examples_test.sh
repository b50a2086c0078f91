# The README's commands work as written, in the order a user meets them, on
# a fresh account: an empty home but for the game (its directory with its
# stats.txt and the program that runs it), a copy of the checkout of its own,
# and the PATH a login gives before ~/.local/bin exists; as root, a normal
# user through setpriv, since the checkout itself may lie in a 0700
# directory. Every indented command of the sections from "The two commands"
# to "A game night" and of "Scripts" runs in its order: the full-screen ones
# in a terminal (the sample left with Esc; the new book, whose players are
# named with N from row 3; the book opened again), a watch until it has
# published, Python's web server until it has served the site, and the rest
# by bash, each after the last, a PATH it exports kept for the next. Then the
# README's wrapper around the game and the man page's examples. What they
# write is what the text around them says they write.
source "$(dirname "$0")/lib.sh"
[ -n "$src" ] || fail "the source directory is needed for the README and the checkout's copy"

normal_user || skip "a normal user's account needs setpriv when the test runs as root"
# The account's own directory, which it can reach through the test's.
chmod 711 "$work"
account=$work/account
home=$account/home
checkout=$account/checkout
mkdir -p "$home/game" "$checkout"
tar -C "$src" --exclude=./build --exclude='./build-*' --exclude=./.git -cf - . | tar -C "$checkout" -xf -
cp "$src/examples/game/stats.txt" "$home/game/stats.txt"
# The game itself, for the wrapper: it only runs.
printf '#!/bin/sh\nexit 0\n' >"$home/game/game"
chmod +x "$home/game/game"
if [ ${#as_user[@]} -gt 0 ]; then chown -R "$user_ids" "$account"; fi
"${as_user[@]}" test -w "$checkout/scripts" || skip "the account cannot reach its directory in the test's scratch space"

# in_account PATH COMMAND: COMMAND run by bash as the account, in the
# checkout, with nothing of the test's environment but its terminal and
# locale.
cat >"$work/in_account" <<EOF
#!/bin/bash
exec ${as_user[*]} env -i HOME='$home' PATH="\$1" \
  TERM="\${TERM:-dumb}" ${LANG:+LANG='$LANG'} ${LC_ALL:+LC_ALL='$LC_ALL'} bash -c "cd '$checkout' && \$2"
EOF
chmod 755 "$work/in_account"
path=/usr/local/bin:/usr/bin:/bin

# The README's commands, in their order: the indented lines outside the
# fenced pictures, in the sections named, each block a command per line, but
# for the blocks that are a file's text (the wrapper, the service) or a
# command's output.
awk '
  /^```/ { fenced = !fenced; next }
  /^## / { on = ($0 == "## The two commands" || $0 == "## The published site" || $0 == "## Scripts") }
  fenced || !on { block = 0; next }
  /^    / { if (!block) { kind = ($0 ~ /^    (#!|\[|varnatek: )/) ? "text" : "commands" }; block = 1
            if (kind == "commands") print substr($0, 5); next }
  { block = 0 }
' "$src/README.md" >"$work/examples"
grep -qxF './scripts/run.sh --new ~/game/book' "$work/examples" || fail "the README starts no new book: $(cat "$work/examples")"
grep -qF "'" "$work/examples" && fail "a command with a single quote, which in_account cannot pass: $(grep -F "'" "$work/examples")"

# run_screen COMMAND: the full-screen command in a terminal of its own, until
# it shows its first screen (after the build the first one waits on).
run_screen() {
  fresh_server
  start_in "$work" "'$work/in_account' '$path' '$1'; echo \"[exit \$?]\"; exec sleep 3600"
  wait_long 280 "\"$1\" to show its first screen" first_screen_or_end
  exit_status_shown && fail "\"$1\" ended with $(exit_status) before its first screen"
  wait_for_program
}
first_screen_or_end() { has_text "Press 'H' for help" || exit_status_shown; }
# What run.sh said of the links on its last start in the terminal.
said_linked() { pane_history | grep -qF "== linked build/run/varnatek into ~/.local/bin"; }
said_not_on_path() { pane_history | grep -qF 'export PATH="$HOME/.local/bin:$PATH"'; }

# run_command COMMAND: run by bash as the account; its output in $work/out,
# and the PATH it leaves in $path for the next.
run_command() {
  local status=0
  "$work/in_account" "$path" "$1"$'\n''status=$?; printf %s "$PATH" >"$HOME/../path"; exit $status' \
    >"$work/out" 2>"$work/err" </dev/null || status=$?
  [ "$status" = 0 ] || fail "\"$1\" exited with $status: $(cat "$work/err")"
  path=$(cat "$account/path")
}

# run_watch COMMAND: the watch runs until it has published its site, with
# the command's title, into a folder that holds none, and a SIGTERM ends it
# with status 0.
run_watch() {
  local title site status=0
  title=$(sed -n 's/.*--title "\([^"]*\)".*/\1/p' <<<"$1")
  site=$home/public_html/times
  rm -rf "$site"
  "$work/in_account" "$path" "exec $1" >"$work/out" 2>"$work/err" </dev/null &
  local pid=$!
  wait_long 30 "\"$1\" to publish its site" grep -sqF "$title" "$site/index.html"
  kill -s TERM "$pid"
  wait "$pid" || status=$?
  [ "$status" = 0 ] || fail "\"$1\" ended with $status on SIGTERM: $(cat "$work/err")"
}

# run_server COMMAND: Python's web server until it serves the site's index;
# where its port is taken, it is passed over with a line that says so.
run_server() {
  local port status=0
  port=$(grep -oE '[0-9]+$' <<<"$1")
  if ! command -v python3 >/dev/null; then
    echo "NOTE: \"$1\" not run: python3 is not installed (the README says it needs it)" >&2
    return 0
  fi
  if python3 -c "import socket,sys; s=socket.socket(); s.bind(('', $port))" 2>/dev/null; then :; else
    echo "NOTE: \"$1\" not run: port $port is taken on this machine" >&2
    return 0
  fi
  "$work/in_account" "$path" "exec $1" >"$work/server.out" 2>&1 </dev/null &
  local pid=$!
  served() {
    python3 -c "import urllib.request,sys; sys.exit(b'Game night' not in urllib.request.urlopen('http://127.0.0.1:$port/index.html', timeout=2).read())" 2>/dev/null
  }
  wait_long 30 "\"$1\" to serve the site" served
  kill -s TERM "$pid"
  wait "$pid" || status=$?
}

while IFS= read -r example; do
  echo "== $example" >&2
  case "$example" in
    "./scripts/run.sh")
      # The sample copy; run.sh links the program into ~/.local/bin and says
      # so, and that ~/.local/bin is not on this PATH yet.
      run_screen "$example"
      wait_for_text "Ayla"
      t send-keys -t "$target" Escape
      expect_exit 0
      said_linked || fail "run.sh did not say that it linked the program: $(pane_history)"
      said_not_on_path || fail "run.sh did not say what to type for the PATH: $(pane_history)"
      [ "$(readlink "$home/.local/bin/varnatek")" = "$checkout/build/run/varnatek" ] ||
        fail "~/.local/bin/varnatek is not the build's: $(ls -l "$home/.local/bin")"
      ;;
    "./scripts/run.sh --new ~/game/book")
      # The new book: its record rows, then the players named from row 3;
      # the links are not told again.
      run_screen "$example"
      wait_for_row 1 "World record     Local record       Player 3"
      t send-keys -t "$target" Right Right
      answer_box n Name Ayla
      wait_for_row 1 "World record     Local record         Ayla"
      t send-keys -t "$target" +
      answer_box n Name Borek
      wait_for_row 1 "World record     Local record        Borek"
      t send-keys -t "$target" Escape
      expect_exit 0
      said_linked && fail "run.sh told of its links twice"
      ;;
    "./scripts/run.sh ~/game/book")
      run_screen "$example"
      wait_for_row 1 "World record     Local record        Borek"
      t send-keys -t "$target" Escape
      expect_exit 0
      ;;
    # The suite this test is one of.
    "./scripts/test.sh") ;;
    *" --watch "*) run_watch "$example" ;;
    "python3 -m http.server "*) run_server "$example" ;;
    *) run_command "$example" ;;
  esac
  case "$example" in
    "export PATH="*) [ "${path%%:*}" = "$home/.local/bin" ] || fail "\"$example\" left PATH $path" ;;
    "./scripts/run.sh export --totals") grep -q Ayla "$work/out" || fail "the sample's totals name no Ayla: $(cat "$work/out")" ;;
    "varnatek export --format json"*) grep -q '^{"version":1,' "$work/out" || fail "\"$example\" gave no JSON: $(head -c 200 "$work/out")" ;;
    "varnatek history --player Ayla"*) grep -q 'Ayla' "$work/out" || fail "\"$example\" shows no Ayla: $(cat "$work/out")" ;;
  esac
done <"$work/examples"
[ -f "$home/sample-site/index.html" ] || fail "the sample's site was not published where the README says"

# The README's two-line wrapper, as it stands below "#!/bin/sh".
sed -n '/^    #!\/bin\/sh$/,/^$/p' "$src/README.md" | sed 's/^    //' >"$home/game/run-game"
grep -q 'varnatek import --wait' "$home/game/run-game" || fail "the README's wrapper is not where it was: $(cat "$home/game/run-game")"
chmod 755 "$home/game/run-game"
run_command "~/game/run-game"

# The man page's examples that name the book in ~/game (those that start the
# full-screen program are not for a shell without a terminal; the history's
# first line, shown as an example, is not a command).
sed -n '/^\.EX$/,/^\.EE$/p' "$src/doc/varnatek.1" | sed -n 's/\\-/-/g; s/^\(varnatek .*\)$/\1/p' |
  grep -E '^varnatek (import|export|history|publish) .*~/' >"$work/man-examples"
grep -q -- '--level 4' "$work/man-examples" || fail "the export of level 4 is not among the man page's examples"
while IFS= read -r example; do
  echo "== $example" >&2
  case "$example" in
    *" --watch "*) run_watch "$example" ;;
    *) run_command "$example" ;;
  esac
done <"$work/man-examples"

# What they said they write: the spreadsheet's rows of the record rows and
# the two named players, with the imported times, and the site.
times=$checkout/times.csv
grep -qE '^3,Ayla,[0-9]+,' "$times" || fail "times.csv has no imported row for Ayla: $(cut -c1-40 "$times")"
grep -qE '^4,Borek,[0-9]+,' "$times" || fail "times.csv has no imported row for Borek: $(cut -c1-40 "$times")"
[ "$(cut -d, -f1,2 "$times" | tr -d '\r' | tail -n +2 | tr '\n' '|')" = "1,World record|2,Local record|3,Ayla|4,Borek|" ] ||
  fail "times.csv lists other than the record rows and the two players: $(cut -c1-20 "$times")"
[ -f "$home/public_html/times/index.html" ] || fail "the site was not published where the example says"
grep -q 'Our best times' "$home/public_html/times/index.html" || fail "the site does not have the example's title"

pass
