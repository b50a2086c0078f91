# The user's own files beside the book stay, whatever their names: start-up
# removes only the temporary files of the program's own form that a killed
# program left, and never a name a user would give a copy, not even when it
# then refuses to start.
source "$(dirname "$0")/lib.sh"

dir=$(new_dir)
mkdir "$dir/save"
users=(".varnatek.dat.backup" "save/.Ayla.tim.before" ".my notes lvl.txt.orig01" ".varnatek.jnl.a1B2c3"
  "save/.Ayla.pel.old123")
leftovers=(".varnatek.dat.vtk-tmp-Ab12Cd" ".varnatek.jnl.vtk-tmp-q9Q9q9" ".varnatek.bak.vtk-tmp-000000"
  ". 3lvl.txt.vtk-tmp-zZzZzZ" "save/.Ayla.tim.vtk-tmp-x1Y2z3")
for name in "${users[@]}"; do echo "kept: $name" >"$dir/$name"; done
for name in "${leftovers[@]}"; do echo "left by a killed program" >"$dir/$name"; done

users_kept() {
  local name
  for name in "${users[@]}"; do
    [ "$(cat "$dir/$name" 2>/dev/null)" = "kept: $name" ] || fail "$1: $name was removed or changed"
  done
}

start_program "$dir" --prefix "env TERM=no-such-terminal"
expect_exit 2
users_kept "a refused start"

open_and_leave "$dir"
users_kept "a session"
for name in "${leftovers[@]}"; do [ ! -e "$dir/$name" ] || fail "the leftover $name was kept"; done

pass
