#!/usr/bin/env bash
# The keypad's keys in the real program under a virtual X display, for
# several keyboard layouts. Keys are pressed by keycode, that is by physical
# key, whatever the layout prints on them; the amount typed is what LOAD
# then sends to the simulated reader.
#
#   tests/app/keypad-layouts.sh BUILD_DIR [LAYOUT...]    (default: us gb fr de)
set -euo pipefail
. "$(dirname "$0")/under-xvfb.sh" "${1:?usage: $0 BUILD_DIR [LAYOUT...]}"
shift
layouts=("$@")
[ ${#layouts[@]} -gt 0 ] || layouts=(us gb fr de)

new_shop
sqlite3 "$work/loader.db" "INSERT INTO customers(sRFID, sName, sAddress, sPhone) VALUES('04A1', 'Ana', '-', '-')"

mkfifo "$work/sim.in"
"$build/tools/kavlo-reader-sim" --link "$work/reader" <"$work/sim.in" >"$work/sim.log" 2>&1 &
pids+=($!)
exec 3>"$work/sim.in"

start_xvfb
wait_for "the simulated reader" 20 test -e "$work/reader"

# A counter PC in Spain: a decimal comma, while the reader still writes its
# balance with a full stop (the deductions below are checked against it).
KAVLO_EXTRA_PORTS="$work/reader" LC_ALL=es_ES.UTF-8 "$work/kavlo" >"$work/kavlo.log" 2>&1 &
pids+=($!)
wid="$(timeout 30 xdotool search --sync --onlyvisible --name '^Kavlo v')" || fail "no main window"
xdotool windowfocus --sync "$wid"

# Points in the window (no window manager: it sits at 0,0 without a frame).
portList=(391 182); connect=(514 182); keyCA=(902 430); keyLOAD=(867 486)
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
loads() { grep -c '^< addLoad=' "$work/sim.log" || true; }
box_open() { xdotool search --onlyvisible --name '^kavlo$' >/dev/null 2>&1; }
# Waits for a message box (titled after the executable), presses OK and
# waits until it has gone.
answer_box() {
  local box
  box="$(timeout 30 xdotool search --sync --onlyvisible --name '^kavlo$' | tail -n1)" || fail "no message box: $1"
  xdotool windowfocus --sync "$box"
  xdotool key Return
  wait_for "the box '$1' to close" 30 eval '! box_open'
  xdotool windowfocus --sync "$wid"
}
# load_keys EXPECTED KEY...: clears the amount with CA, presses the keys
# (keycodes, with modifiers as xdotool writes them), presses LOAD and checks
# the command the reader gets. Keys and clicks go through the X server's
# input queue (XTEST), so they arrive in the order they were made.
load_keys() {
  local expected="$1" before got
  shift
  before="$(loads)"
  click "${keyCA[@]}"
  xdotool key "$@"
  click "${keyLOAD[@]}"
  wait_for "an addLoad command after keys $*" 30 eval '[ "$(loads)" -gt "$before" ]'
  got="$(grep '^< addLoad=' "$work/sim.log" | tail -n1)"
  [ "$got" = "< addLoad=$expected" ] || fail "layout $layout, keys $*: expected addLoad=$expected, the reader got ${got#< }"
  answer_box "Load Successful."
}

# The simulated reader is the last port of the list: the mouse wheel on the
# closed list steps down to it.
xdotool mousemove --window "$wid" "${portList[@]}" click --repeat 5 5
click "${connect[@]}"
answer_box "Connected"

# A card of a known holder unlocks the keypad once Kavlo has read its
# record, which nothing on the line shows: type 1 and LOAD until the reader
# gets the command.
echo "place 04A1 0 99999" >&3
wait_for "the card record" 30 grep -q '^> ID:04A1' "$work/sim.log"
layout=us
for attempt in $(seq 10); do
  click "${keyCA[@]}"
  xdotool key 10
  click "${keyLOAD[@]}"
  deadline=$((SECONDS + 5))
  until [ "$(loads)" -gt 0 ] || box_open || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.1; done
  [ "$(loads)" -gt 0 ] && break
  box_open && fail "LOAD of 1 opened a message box (an error?) instead of sending the command"
done
[ "$(grep '^< addLoad=' "$work/sim.log" | head -n1)" = "< addLoad=1" ] || fail "the keypad never took a key"
answer_box "Load Successful."

# Keycodes (evdev): 10-19 the digit row 1 to 0, 20 and 21 the two keys right
# of it, 22 Backspace, 24 the first letter key (Q or A), 48 the key left of
# Return's row end (' or ù or ä), 51 the key by Return (\ or # or *), 61 the
# key left of right Shift (/ or -); keypad 79-81 7 8 9, 82 minus, 87-89
# 1 2 3, 90 0. Num Lock is off, so the keypad's digits are on its second
# level (KP_End carries KP_1).
for layout in "${layouts[@]}"; do
  setxkbmap "$layout"
  [ "$(setxkbmap -query | awk '/^layout:/ {print $2}')" = "$layout" ] || fail "setxkbmap $layout did not take"
  # Digits by their keys, shifted or not, and on the keypad; symbol keys
  # (the UK '#' and '@', AZERTY's '*', '-' on the "6" key) add nothing or
  # their digit.
  load_keys 12316 10 shift+11 51 24 21 48 shift+12 87 15
  # Backspace clears; the keypad's minus and the layout's own "-" key toggle
  # the sign (US/UK: right of 0; German: left of right Shift; AZERTY has its
  # "-" on the "6" key only); other keys do not.
  case "$layout" in
    fr) expected=-703 ;;
    *) expected=703 ;;
  esac
  load_keys "$expected" 14 22 16 shift+19 82 20 20 20 61 61 61 89
  echo "layout $layout: keys by keycode typed what the keys carry"
done
echo "checked layouts: ${layouts[*]}"
