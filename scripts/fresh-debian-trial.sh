#!/usr/bin/env bash
# Proves the two commands on a really fresh Debian: makes a minimal root with
# mmdebstrap from this machine's Debian sources, clones the repository's
# committed HEAD into it, and there, as root with nothing but the base image
# and no locale set (the C locale of a fresh root), runs ./scripts/run.sh
# (which must install only what the program needs and build it) and a
# subcommand on the sample copy through it, then ./scripts/test.sh (which must
# install everything else and pass every test), then starts ./scripts/run.sh
# on the sample under tmux.
# Takes long (tens of minutes) and needs root and the network to the Debian
# mirror; not part of the tests. Usage: scripts/fresh-debian-trial.sh [KEEP_DIR]
# (with KEEP_DIR the root is made there and kept; otherwise it is removed).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" = 0 ] || { echo "run as root (it makes and enters a chroot)" >&2; exit 1; }
source "$repo/scripts/packages.sh"
ensure_packages mmdebstrap git

if [ $# -gt 0 ]; then
  base=$1
  mkdir -p "$base"
  keep=1
else
  base=$(mktemp -d)
  keep=0
fi
chroot_dir="$base/root"
cleanup() { [ "$keep" = 1 ] || rm -rf "$base"; }
trap cleanup EXIT

. /etc/os-release
sources=()
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -s "$f" ] && grep -q 'debian' "$f" && sources+=("$f")
done
stamp() { date -u +%H:%M:%S; }
started=$(date +%s)
echo "== $(stamp) mmdebstrap --variant=minbase $VERSION_CODENAME (${sources[*]:-default mirror})"
mmdebstrap --variant=minbase --mode=root --quiet "$VERSION_CODENAME" "$chroot_dir" "${sources[@]}"
made=$(date +%s)
git clone --quiet "$repo" "$chroot_dir/srv/trial/varnatek"
cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf"

# Inside: a private mount namespace and process namespace, so that the mounts
# and every process left behind go when it ends.
inside=$(cat <<'INSIDE'
set -euo pipefail
cd /srv/trial/varnatek
installed() { dpkg-query -W -f='${Package}\n' | sort; }
installed >/srv/trial/before.txt
t0=$(date +%s)
echo "== $(date -u +%H:%M:%S) ./scripts/run.sh --version"
./scripts/run.sh --version
t1=$(date +%s)
installed >/srv/trial/after-run.txt
echo "== packages run.sh installed (with their dependencies): $(comm -13 /srv/trial/before.txt /srv/trial/after-run.txt | wc -l)"
for p in clang tmux libgtest-dev; do
  if grep -qx "$p" /srv/trial/after-run.txt; then echo "run.sh installed the test tool $p" >&2; exit 1; fi
done
echo "== $(date -u +%H:%M:%S) ./scripts/run.sh export --totals, on the sample copy"
./scripts/run.sh export --totals >/srv/trial/totals.csv
grep -q Ayla /srv/trial/totals.csv || { cat /srv/trial/totals.csv; echo "the sample's totals name no Ayla" >&2; exit 1; }
echo "== $(date -u +%H:%M:%S) ./scripts/test.sh"
./scripts/test.sh
t2=$(date +%s)
installed >/srv/trial/after-test.txt
echo "== packages test.sh installed (with their dependencies): $(comm -13 /srv/trial/after-run.txt /srv/trial/after-test.txt | wc -l)"
echo "== $(date -u +%H:%M:%S) ./scripts/run.sh on the sample, under tmux"
tmux -L trial new-session -d -x 80 -y 50 "./scripts/run.sh; echo \"[exit \$?]\"; sleep 600"
for i in $(seq 200); do
  tmux -L trial capture-pane -p | grep -q 'Ayla' && break
  sleep 0.1
done
tmux -L trial capture-pane -p | grep -q 'Ayla' || { tmux -L trial capture-pane -p; echo "the sample did not open" >&2; exit 1; }
tmux -L trial send-keys Escape
for i in $(seq 100); do
  tmux -L trial capture-pane -p | grep -q '^\[exit 0\]' && break
  sleep 0.1
done
tmux -L trial capture-pane -p | grep -q '^\[exit 0\]' || { tmux -L trial capture-pane -p; echo "Esc did not end it with status 0" >&2; exit 1; }
tmux -L trial kill-server
echo "== run.sh: $((t1 - t0)) s, test.sh: $((t2 - t1)) s"
INSIDE
)
echo "== $(stamp) entering the fresh root"
unshare --mount --pid --fork --propagation private bash -c '
  set -e
  r=$1
  mount -t proc proc "$r/proc"
  mount -t sysfs sys "$r/sys"
  mount --rbind /dev "$r/dev"
  mount -t tmpfs tmpfs "$r/dev/shm"
  mount -t tmpfs tmpfs "$r/tmp"
  exec chroot "$r" env -i HOME=/srv/trial PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    TERM=xterm-256color bash -c "$2"
' trial "$chroot_dir" "$inside"
finished=$(date +%s)
echo "== $(stamp) done: root made in $((made - started)) s, all in $((finished - started)) s"
