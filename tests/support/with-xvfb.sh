#!/usr/bin/env bash
# Runs a window test program on an Xvfb display of its own, so that test
# processes running in parallel never share a pointer or a screen.
set -u
for arg in "$@"; do
  if [ "$arg" = "--gtest_list_tests" ]; then exec "$@"; fi
done
command -v Xvfb >/dev/null || { echo "with-xvfb.sh: Xvfb is not installed" >&2; exit 1; }
# POINTRY_SCREEN=WIDTHxHEIGHT chooses the screen's size (1280x1024 if unset).
screen=${POINTRY_SCREEN:-1280x1024}
[[ "$screen" =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] ||
  { echo "with-xvfb.sh: POINTRY_SCREEN must be WIDTHxHEIGHT, not '$screen'" >&2; exit 1; }
tmp=$(mktemp -d)
wm=""
trap '[ -n "$wm" ] && { kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; }; kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$tmp"' EXIT
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 1 200); do
  [ -s "$tmp/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$tmp/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$tmp/display" ] || { echo "with-xvfb.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$tmp/display")"
# POINTRY_WINDOW_MANAGER=openbox: the display gets a window manager too
# (title bars, maximising, frame extents), ready before the tests start.
if [ -n "${POINTRY_WINDOW_MANAGER:-}" ]; then
  for tool in "$POINTRY_WINDOW_MANAGER" xprop; do
    command -v "$tool" >/dev/null || { echo "with-xvfb.sh: $tool is not installed" >&2; exit 1; }
  done
  # Its own files go into the display's folder, never into the user's home.
  mkdir -p "$tmp/wm"
  HOME="$tmp/wm" XDG_CONFIG_HOME="$tmp/wm" XDG_CACHE_HOME="$tmp/wm" XDG_DATA_HOME="$tmp/wm" \
    XDG_RUNTIME_DIR="$tmp/wm" "$POINTRY_WINDOW_MANAGER" --sm-disable >"$tmp/wm.log" 2>&1 &
  wm=$!
  for _ in $(seq 1 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    kill -0 "$wm" 2>/dev/null || { cat "$tmp/wm.log" >&2; exit 1; }
    sleep 0.05
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" ||
    { echo "with-xvfb.sh: $POINTRY_WINDOW_MANAGER did not start" >&2; exit 1; }
fi
# No GTK animations: a control shows its new state (enabled, disabled) at
# once, so screenshots show what the program set, not a fade half-way.
mkdir -p "$tmp/config/gtk-3.0"
printf '[Settings]\ngtk-enable-animations=0\n' >"$tmp/config/gtk-3.0/settings.ini"
export XDG_CONFIG_HOME="$tmp/config"
"$@"
exit $?
