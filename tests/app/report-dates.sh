#!/usr/bin/env bash
# The Report page's date fields in the real program under a virtual X
# display, in the shop's time zone (Asia/Manila unless TZ says otherwise):
# dates typed with Ctrl+A, then clicks and Tabs into both fields, Report,
# and Print. The printed report, exported from the preview as PDF and read
# back with pdftotext, must name the typed days in "Dated:" and list exactly
# the sales of those days with their total; Print lists again when the
# fields changed after Report.
#
#   tests/app/report-dates.sh BUILD_DIR
set -euo pipefail
. "$(dirname "$0")/under-xvfb.sh" "${1:?usage: $0 BUILD_DIR}"
export TZ="${TZ:-Asia/Manila}"

# A shop of its own: sales at the edges of November 2026, local time.
new_shop
sqlite3 "$work/loader.db" <<'SQL'
INSERT INTO customers(sRFID, sName, sAddress, sPhone) VALUES ('04A1', 'Ana Reyes', 'Rizal St', '0917');
INSERT INTO sales(rfid_no, fAmount, dDate) VALUES
  ('04A1', 500, '2026-10-31 22:00:00'),
  ('04A1', 100, '2026-11-01 00:00:00'),
  ('FF01', 200, '2026-11-15 12:00:00'),
  ('04A1', 50, '2026-11-30 23:00:00'),
  ('04A1', 1000, '2026-12-01 00:00:00');
SQL

start_xvfb -noreset

"$work/kavlo" >"$work/kavlo.log" 2>&1 &
pids+=($!)
wid="$(timeout 30 xdotool search --sync --onlyvisible --name '^Kavlo v')" || fail "no main window"
xdotool windowfocus --sync "$wid"

# Points in the window, from its top left corner: the parts of the two
# date fields (year, month, day), Report and Print.
from_year=(550 160); from_month=(583 160); from_day=(604 160)
to_year=(703 160); to_month=(736 160); to_day=(757 160)
report=(854 160); print=(926 160)
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
# The last visible window with this exact title.
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n1; }
# Whether part of the window holds dark pixels (text): X Y W H.
has_text() {
  local least
  least="$(import -window "$wid" -crop "${3}x${4}+${1}+${2}" +repage -format '%[fx:minima.intensity]' info: 2>/dev/null)"
  awk -v v="${least:-1}" 'BEGIN { exit !(v < 0.5) }'
}
# type_date X Y TEXT: a click into a field, Ctrl+A, and the text typed.
type_date() {
  click "$1" "$2"
  xdotool key ctrl+a
  xdotool type --delay 20 "$3"
}
# Clicks into every part of both fields and tabs through them, three times.
fidget() {
  local round
  for round in 1 2 3; do
    click "${from_year[@]}"; click "${from_day[@]}"; xdotool key Tab Tab
    click "${to_month[@]}"; click "${to_year[@]}"; xdotool key Tab shift+Tab
    click "${from_month[@]}"; click "${to_day[@]}"
  done
}
# print_pdf NAME: Print, then Export PDF from the preview into NAME.pdf;
# leaves the text of the PDF in NAME.txt.
print_pdf() {
  local preview dialog
  click "${print[@]}"
  wait_for "the preview" 30 eval 'preview="$(window_named Preview)"; [ -n "$preview" ]'
  xdotool windowfocus --sync "$preview"
  xdotool key ctrl+shift+s
  wait_for "the export dialog" 30 eval 'dialog="$(window_named "Export to PDF")"; [ -n "$dialog" ]'
  xdotool windowfocus --sync "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 10 "$work/$1.pdf"
  xdotool key Return
  wait_for "$1.pdf" 60 test -s "$work/$1.pdf"
  wait_for "the export dialog to close" 30 eval '[ -z "$(window_named "Export to PDF")" ]'
  xdotool windowfocus --sync "$preview"
  xdotool key Escape
  wait_for "the preview to close" 30 eval '[ -z "$(window_named Preview)" ]'
  xdotool windowfocus --sync "$wid"
  pdftotext -layout "$work/$1.pdf" "$work/$1.txt"
}
# expect NAME DATED TOTAL DATE...: the printed "Dated:" line, the total,
# and the dates of the rows in their order.
expect() {
  local name="$1" dated="$2" total="$3"
  shift 3
  local text="$work/$name.txt" got
  grep -q "Dated: $dated " "$text" || fail "$name: expected 'Dated: $dated', got: $(grep -o 'Dated: [^ ]*' "$text")"
  got="$(grep -o '20[0-9-]* [0-9:]*$' "$text" | awk '{print $1}' | tr '\n' ' ')"
  [ "$got" = "$* " ] || fail "$name: expected the sales of $*, printed: $got"
  grep -q "Total: $total\$" "$text" || fail "$name: expected Total: $total, got: $(grep -o 'Total: .*' "$text")"
  echo "$name: Dated: $dated, rows $*, Total: $total"
}

# The Report page, through the File menu; both fields show today.
click 20 9
xdotool key Down Return
wait_for "the Report page" 30 has_text 540 150 100 20

type_date "${from_month[@]}" 2026-11-01
type_date "${to_day[@]}" 2026-11-30
click "${report[@]}"
fidget
print_pdf november
expect november 2026-11-01~2026-11-30 350.00 2026-11-30 2026-11-15 2026-11-01

# Fields changed after Report: Print lists the new range first.
type_date "${from_year[@]}" 2026-11-15
fidget
print_pdf second-half
expect second-half 2026-11-15~2026-11-30 250.00 2026-11-30 2026-11-15

# No date typed: the field empties, the list starts at the first sale.
type_date "${from_day[@]}" 2026-13-01
click "${report[@]}"
fidget
print_pdf from-first-sale
expect from-first-sale "~2026-11-30" 850.00 2026-11-30 2026-11-15 2026-11-01 2026-10-31
echo "the dates typed stayed as typed in $TZ"
