#!/usr/bin/env bash
# The real program under a virtual X display gives the window manager its
# icon (_NET_WM_ICON), as taskbars and window switchers show it.
#
#   tests/app/window-icon.sh BUILD_DIR
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)"
# A caller's offscreen platform would keep the window off the X display.
unset QT_QPA_PLATFORM

work="$(mktemp -d)"
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  [ -f "$work/kavlo.log" ] && sed 's/^/  kavlo: /' "$work/kavlo.log" >&2
  exit 1
}

"$build/tools/kavlo-setup-db" "$top/db/schema.sql" "$work/loader.db" >/dev/null
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
deadline=$((SECONDS + 20))
until [ -s "$work/display" ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "no Xvfb"
  sleep 0.1
done
export DISPLAY=":$(head -n1 "$work/display")"

"$build/kavlo" --db "$work/loader.db" >"$work/kavlo.log" 2>&1 &
pids+=($!)
wid="$(timeout 30 xdotool search --sync --onlyvisible --name '^Kavlo v')" || fail "no main window"

# xprop draws each icon the property holds under "Icon (W x H):".
icon="$(xprop -id "$wid" -notype _NET_WM_ICON)"
echo "$icon" | grep -q 'Icon (64 x 64):' || fail "no 64 x 64 window icon: $(echo "$icon" | head -n1)"
echo "ok: window icon"
