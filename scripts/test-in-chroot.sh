#!/usr/bin/env bash
# Runs the whole suite on a Debian 12 built from nothing, as a user of a fresh system would:
# a minbase system with git and make (mmdebstrap), entered with chroot, /proc, /sys and /dev
# bound in (so that / is no mount point there), a clone of this repository's HEAD, and
# `make test` in it, first as root (which installs the packages the suite needs) and then as
# an ordinary user with a clean clone of their own.
#
# Usage: scripts/test-in-chroot.sh [DIR]
#   DIR   where the system is built (default: a new folder under ${TMPDIR:-/tmp}); a DIR that
#         already holds a system built by this script is used again, with new clones
# Environment:
#   JOBS           passed to make (default: half the processors)
#   MIRROR         the Debian mirror (default: mmdebstrap's, deb.debian.org)
#   APT_OPTS       more apt settings for the new system, one a line, in apt.conf syntax (for
#                  example 'Acquire::Check-Valid-Until "false";' for an archive snapshot)
#   AS             "root", "user" or "both" (default): whose runs of make test
# Needs root (chroot, mount) and mmdebstrap. Prints each run's result and its time; exits
# non-zero when a run failed. The log of each run is kept in DIR/root/make-test-*.log and in
# the user's home.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  echo "$0: needs root (mmdebstrap, chroot and mount)" >&2
  exit 2
fi
command -v mmdebstrap >/dev/null || {
  echo "$0: needs mmdebstrap (apt-get install mmdebstrap)" >&2
  exit 2
}

repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
dir=${1:-$(mktemp -d "${TMPDIR:-/tmp}/intro-chroot.XXXXXX")}
jobs=${JOBS:-$(($(nproc) / 2 > 0 ? $(nproc) / 2 : 1))}
as=${AS:-both}
user=tester
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${mounted[i]}" 2>/dev/null || true
  done
}
trap cleanup EXIT

# The system: Debian 12, minbase, git and make; nothing else of the project's.
if [ ! -e "$dir/etc/debian_version" ]; then
  opts=(--variant=minbase --include=git,make,ca-certificates)
  while IFS= read -r line; do
    [ -n "$line" ] && opts+=("--aptopt=$line")
  done <<<"${APT_OPTS:-}"
  echo "== building Debian 12 in $dir"
  mmdebstrap "${opts[@]}" bookworm "$dir" ${MIRROR:+"$MIRROR"}
fi
cp /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true

# What a chroot user binds: the kernel's file systems and the devices.
bindIn() {
  mkdir -p "$dir$1"
  mount --rbind "$1" "$dir$1"
  mount --make-rslave "$dir$1"
  mounted+=("$dir$1")
}
bindIn /proc
bindIn /sys
bindIn /dev
if mountpoint -q "$dir"; then
  echo "$0: $dir is a mount point; the run is meant for a / that is none" >&2
  exit 2
fi

# The code under test: this repository's HEAD, as a bundle the chroot clones from.
git -C "$repo" bundle create "$dir/intro.bundle" HEAD >/dev/null 2>&1
chroot "$dir" sh -c "id -u $user >/dev/null 2>&1 || useradd -m -s /bin/bash $user"

status=0
runIn() { # WHO HOME
  local who=$1 home=$2 log start rc
  log=$home/make-test-$(date +%Y%m%d-%H%M%S).log
  local script="set -e; cd $home; rm -rf intro; git -c advice.detachedHead=false clone -q /intro.bundle intro; cd intro;
    git log -1 --format='commit %h %s'; make test JOBS=$jobs"
  echo "== make test as $who (log: $dir$log)"
  start=$(date +%s)
  set +e
  if [ "$who" = root ]; then
    chroot "$dir" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      TERM=dumb \
      bash -c "$script" >"$dir$log" 2>&1
  else
    chroot "$dir" runuser -u "$user" -- env -i HOME="$home" USER="$user" \
      PATH=/usr/local/bin:/usr/bin:/bin:/usr/games TERM=dumb bash -c "$script" >"$dir$log" 2>&1
  fi
  rc=$?
  set -e
  grep -E 'tests passed|tests failed|\(Failed\)|\(Timeout\)|\(SEGFAULT\)|\(Subprocess' \
    "$dir$log" || true
  echo "== make test as $who: exit $rc after $(($(date +%s) - start)) s"
  [ "$rc" -eq 0 ] || status=1
}

case "$as" in
  root | both) runIn root /root ;;
esac
case "$as" in
  user | both) runIn "$user" "/home/$user" ;;
esac
exit $status
