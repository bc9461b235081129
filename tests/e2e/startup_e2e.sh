#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on a private display, driven like a person would:
#   without an argument the About window comes first and alone, a click closes it, then the
#   main window "ZELK" appears 2445 twips (163 px) high;
#   with a setup file there is no About window, the caption is "<title> - ZELK" and the
#   panels that are open in the file are shown.
# Usage: startup_e2e.sh ZELK ZELK_SETUP
set -u
zelk=$1
zelk_setup=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x11env.sh"

app=""
fail() {
  echo "FAIL: $*" >&2
  x11env_xvfb_state >&2
  local f
  for f in "$x11env_dir"/out*; do [ -s "$f" ] && { echo "--- program output ($(basename "$f")):" >&2; head -c 2000 "$f" >&2; }; done
  exit 1
}
finish() {
  [ -n "$app" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null
  x11env_cleanup
}
trap finish EXIT

# Visible windows whose whole name is $1 (one id a line).
visible() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }
# Waits up to 15 s for a visible window named $1 and prints its id.
wait_visible() {
  local id
  for _ in $(seq 300); do
    id=$(visible "$1" | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}
height_of() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p'; }

x11env_start_xvfb || exit 1
x11env_start_jack || exit 1

# --- without a setup file ---
"$zelk" >"$x11env_dir/out1" 2>&1 &
app=$!
about=$(wait_visible "About Brondavel") || fail "the About window did not appear"
sleep 0.3
others=$(xdotool search --onlyvisible --name '.' 2>/dev/null | grep -vx "$about" || true)
[ -z "$others" ] || fail "windows besides the About window are shown: $(for w in $others; do xdotool getwindowname "$w"; done)"
xdotool mousemove --window "$about" 150 100 click 1
main=$(wait_visible "ZELK") || fail "the main window did not appear after the About window was clicked"
[ -z "$(visible "About Brondavel")" ] || fail "the About window is still shown"
h=$(height_of "$main")
[ "$h" = 163 ] || fail "main window is $h px high, expected 163 (2445 twips)"
[ -s "$x11env_dir/out1" ] && fail "the program wrote to the terminal: $(head -c 300 "$x11env_dir/out1")"
kill "$app"; wait "$app" 2>/dev/null; app=""

# --- a session that ends while the About window is up ends the program, unshown ---
"$zelk" >"$x11env_dir/out3" 2>&1 &
app=$!
wait_visible "About Brondavel" >/dev/null || fail "the About window did not appear"
kill -TERM "$app"
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app" 2>/dev/null && fail "the program did not end on SIGTERM while the About window was up"
wait "$app"
app=""

# --- with a setup file that opens panels 1, 5 and 8 ---
setup="$x11env_dir/e2e live.stp"
echo '{"Panels":[{},{"is_open":-1},{},{},{},{"is_open":-1},{},{},{"is_open":-1}]}' >"$x11env_dir/e2e.json"
"$zelk_setup" build "$x11env_dir/e2e.json" "$setup" || fail "zelk-setup could not write the setup file"
# Unquoted on purpose: the arguments are joined with single blanks into the path.
# shellcheck disable=SC2086
"$zelk" $setup >"$x11env_dir/out2" 2>&1 &
app=$!
main=$(wait_visible "e2e live - ZELK") || fail "no main window captioned 'e2e live - ZELK' (visible: $(for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do xdotool getwindowname "$w"; done | tr '\n' '|'))"
[ -z "$(visible "About Brondavel")" ] || fail "the About window is shown although a setup file was given"
for caption in "e2e live - 7bit Sliders  2" "e2e live - 14bit Sliders  2" "e2e live - Keyboard"; do
  wait_visible "$caption" >/dev/null || fail "panel '$caption' is not shown"
done
for caption in "e2e live - 7bit Sliders  1" "e2e live - 14bit Sliders  1" "e2e live - XYin  1"; do
  [ -z "$(visible "$caption")" ] || fail "panel '$caption' is shown although it is closed in the file"
done
h=$(height_of "$main")
[ "$h" = 163 ] || fail "main window is $h px high, expected 163"

# Ending the session closes the main window like its close box: the program ends at once,
# panels open and nothing saved or asked.
kill -TERM "$app"
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app" 2>/dev/null && fail "the program did not end when its main window was closed with panels open"
wait "$app"
rc=$?
app=""
[ "$rc" = 0 ] || fail "the program ended with status $rc"
[ -s "$x11env_dir/out2" ] && fail "the program wrote to the terminal: $(head -c 300 "$x11env_dir/out2")"
echo "PASS"
