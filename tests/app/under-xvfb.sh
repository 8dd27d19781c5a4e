# Sourced by the scripts that drive the real program under a virtual X
# display: a work folder removed at the end with every process started into
# pids, fail (with the logs of the simulated reader and the program), a
# wait for what must be seen, a shop of its own beside a copy of the
# program, and a private X display.
#
#   . "$(dirname "$0")/under-xvfb.sh" BUILD_DIR    sets top, build and work
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:?usage: $0 BUILD_DIR ...}" && pwd)"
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
  [ -f "$work/sim.log" ] && sed 's/^/  sim: /' "$work/sim.log" >&2
  [ -f "$work/kavlo.log" ] && sed 's/^/  kavlo: /' "$work/kavlo.log" >&2
  exit 1
}
# wait_for WHAT SECONDS COMMAND...: polls COMMAND until it succeeds.
wait_for() {
  local what="$1" deadline=$((SECONDS + $2))
  shift 2
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "gave up waiting for $what"
    sleep 0.1
  done
}
# The program opens loader.db beside its executable: a copy of it with a
# new loader.db of its own in the work folder.
new_shop() {
  cp "$build/kavlo" "$work/kavlo"
  "$build/tools/kavlo-setup-db" "$top/db/schema.sql" "$work/loader.db" >/dev/null
}
# Xvfb on a display it picks itself; DISPLAY names it.
start_xvfb() {
  Xvfb -displayfd 4 -screen 0 1280x800x24 -nolisten tcp "$@" 4>"$work/display" >/dev/null 2>&1 &
  pids+=($!)
  wait_for "Xvfb" 20 test -s "$work/display"
  export DISPLAY=":$(head -n1 "$work/display")"
}
