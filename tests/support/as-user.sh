#!/usr/bin/env bash
# Runs a test command as an ordinary user, so that file permissions hold:
# as root (as CI runs) through setpriv with the uid and gid of "nobody",
# with a home and temporary folder of its own; as any other user directly.
# Programs and scripts named in the command are copied to a folder the user
# can read, as the build folder may lie under one it cannot enter.
# Usage: as-user.sh COMMAND [ARGS...]. The run fails when no test ran or a
# test skipped itself: a permission case that did not run has not passed.
set -u
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
mkdir "$tmp/bin" "$tmp/home"
command=()
for arg in "$@"; do
  if [ -f "$arg" ] && [ -x "$arg" ]; then
    cp "$arg" "$tmp/bin/" || exit 1
    arg="$tmp/bin/$(basename "$arg")"
  fi
  command+=("$arg")
done
chmod -R a+rX "$tmp/bin"
export HOME="$tmp/home" TMPDIR="$tmp/home"
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "as-user.sh: setpriv is not installed" >&2; exit 1; }
  uid=$(id -u nobody 2>/dev/null || echo 65534)
  gid=$(id -g nobody 2>/dev/null || echo 65534)
  chown "$uid:$gid" "$tmp/home"
  # An X server started by that user needs the shared socket folder.
  [ -d /tmp/.X11-unix ] || { mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix; }
  command=(setpriv --reuid="$uid" --regid="$gid" --clear-groups -- "${command[@]}")
fi
"${command[@]}" 2>&1 | tee "$tmp/output"
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || exit "$status"
if grep -q '^\[  SKIPPED \]' "$tmp/output"; then
  echo "as-user.sh: a test skipped itself in the run as an ordinary user" >&2
  exit 1
fi
if ! grep -Eq '^\[  PASSED  \] [1-9][0-9]* tests?\.' "$tmp/output"; then
  echo "as-user.sh: no test ran" >&2
  exit 1
fi
exit 0
