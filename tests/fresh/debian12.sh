#!/usr/bin/env bash
# The quick start on a system that has nothing installed yet: makes a
# minimal Debian 12 with debootstrap, runs the README's prerequisite lines in
# it as root, and then, as an ordinary user, the README's build commands in a
# copy of the source tree (the committed tree, HEAD). Every test must run:
# a test skipped for a missing tool means the prerequisites are incomplete.
#
#   bash tests/fresh/debian12.sh [MIRROR]
#
# Needs root, debootstrap, unshare and git. The mirror is the first Debian
# mirror of this machine's apt sources unless one is given. Every mount the
# test makes lives in a private mount namespace, so none can outlive it;
# a hang-up, an interrupt or a termination stops the step under way at
# once, and the new system is removed at the end, whatever the way out. It
# exits 77 when it cannot run here.
set -euo pipefail

src=$(cd "$(dirname "$0")/../.." && pwd)
[ "$(id -u)" = 0 ] || { echo "the fresh-system test must run as root"; exit 77; }
for tool in debootstrap unshare git; do
  command -v $tool >/dev/null || { echo "$tool is not installed"; exit 77; }
done

# The mirror that apt uses here: deb822 .sources files first, then the
# one-line form.
mirror() {
  local f uri
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    uri=$(awk '/^URIs:/ { u = $2 } /^Suites:/ && / bookworm( |$)/ && u ~ /\/debian\/?$/ { print u; exit }' "$f")
    [ -n "$uri" ] && { echo "$uri"; return; }
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    uri=$(awk '$1 == "deb" && $3 == "bookworm" && $2 ~ /\/debian\/?$/ { print $2; exit }' "$f")
    [ -n "$uri" ] && { echo "$uri"; return; }
  done
  echo http://deb.debian.org/debian
}
mirror=${1:-$(mirror)}

work=$(mktemp -d "${TMPDIR:-/var/tmp}/trellox-fresh.XXXXXX")
root=$work/root
cd "$work"  # what the steps leave in their folder (a wget-log after a hang-up) goes too
child=  # the step under way: an unshare, whose namespaces end with it
cleanup() {
  local status=$?
  set +e
  # unshare leaves SIGTERM and SIGINT to its child, the first process of a
  # process namespace: killed, it takes every process of the namespace with
  # it, and unshare ends once they are all gone.
  if [ -n "$child" ]; then
    pkill -KILL -P "$child"
    wait "$child"
  fi
  # The namespace's mounts are gone with its last process; a mount still seen
  # here under the new system would make removing it remove what it shows.
  if findmnt -rn -o TARGET | grep -q "^$work/"; then
    findmnt -rn -o TARGET | grep "^$work/" | sort -r | xargs -r -n1 umount -l || true
  fi
  rm -rf --one-file-system "$work"
  exit $status
}
trap cleanup EXIT
# The first signal ends the test; the ones after it (a second Ctrl-C, a
# signal sent to the whole group) must not cut its cleanup short.
trap 'trap "" HUP INT TERM; exit 129' HUP
trap 'trap "" HUP INT TERM; exit 130' INT
trap 'trap "" HUP INT TERM; exit 143' TERM
# Runs a step in the background and waits for it, so that a signal is acted
# on at once, not when the step is over.
step() {
  "$@" &
  child=$!
  local status=0
  wait "$child" || status=$?
  child=
  return $status
}

# The README's quick start: its first sh block is the prerequisites, the
# blocks after it are the commands.
blocks=$work/blocks
mkdir "$blocks"
awk -v dir="$blocks" '
  /^## / { inside = ($0 == "## Quick start") }
  inside && /^```sh$/ { n++; file = sprintf("%s/%d", dir, n); next }
  inside && /^```$/ { file = ""; next }
  file != "" { print > file }
' "$src/README.md"
[ -f "$blocks/1" ] && [ -f "$blocks/2" ] || { echo "the README's quick start has no sh blocks"; exit 1; }
echo "== prerequisites (as root)"
cat "$blocks/1"
echo "== commands (in the source tree)"
cat "$blocks"/[2-9]

start=$(date +%s)
elapsed() { echo "   ($(($(date +%s) - start)) s so far)"; }

# debootstrap mounts /proc and /sys in the new system while it works; in a
# namespace of its own those mounts cannot stay behind if it is killed.
echo "== debootstrap --variant=minbase bookworm from $mirror"
step unshare --mount --pid --mount-proc --propagation private --fork --kill-child -- \
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -n 30 "$work/debootstrap.log"; exit 1; }
elapsed

# A copy of the committed tree, owned by an ordinary user.
chroot "$root" useradd --create-home --shell /bin/bash sysop
git -C "$src" archive --format=tar --prefix=trellox/ HEAD | tar -x -C "$root/home/sysop"
chroot "$root" chown -R sysop:sysop /home/sysop/trellox
cp "$blocks/1" "$root/home/sysop/prerequisites.sh"
cat "$blocks"/[2-9] >"$root/home/sysop/commands.sh"
# apt asks before it installs; here nobody is there to answer yes.
echo 'APT::Get::Assume-Yes "true";' >"$root/etc/apt/apt.conf.d/90assume-yes"
cp /etc/resolv.conf "$root/etc/resolv.conf"

# Runs a shell script of the new system in its own mount and process
# namespaces, with /proc and a private set of pseudo-terminals (the terminal
# tests need them). user is root or sysop. Only as a step: the step's
# process becomes the unshare itself.
inside() {  # user, script
  exec unshare --mount --pid --propagation private --fork --kill-child -- bash -c '
    set -e
    root=$1 user=$2 script=$3
    mount -t proc proc "$root/proc"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
    mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
    exec chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin \
      HOME=$(if [ "$user" = root ]; then echo /root; else echo /home/$user; fi) \
      LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
      ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL} \
      ${CTEST_PARALLEL_LEVEL:+CTEST_PARALLEL_LEVEL=$CTEST_PARALLEL_LEVEL} \
      /usr/bin/setpriv --reuid="$user" --regid="$user" --init-groups /bin/bash -c "$script"
  ' _ "$root" "$1" "$2" </dev/null
}

echo "== the prerequisites"
step inside root 'set -ex; . /home/sysop/prerequisites.sh' >"$work/prerequisites.log" 2>&1 ||
  { tail -n 40 "$work/prerequisites.log"; exit 1; }
elapsed

echo "== the commands"
status=0
step inside sysop 'set -ex; cd ~/trellox; . ~/commands.sh' >"$work/commands.log" 2>&1 || status=$?
if [ $status -ne 0 ]; then
  tail -n 60 "$work/commands.log"
  echo "FAILED: the README's commands end with status $status on a fresh system"
  exit 1
fi
grep -E 'tests passed|Total Test time' "$work/commands.log"
if grep -E '\*\*\*Skipped|Not Run' "$work/commands.log"; then
  echo "FAILED: tests were skipped on a fresh system: the prerequisites are incomplete"
  exit 1
fi
grep -q '^100% tests passed' "$work/commands.log" || { echo "FAILED: no test summary"; exit 1; }
grep -q 'warnings sent' "$work/commands.log" || { echo "FAILED: the demo gave no report"; exit 1; }
echo "fresh Debian 12: the quick start works ($(($(date +%s) - start)) s)"
