#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up benchmark of the real program on a private Xvfb display and JACK server:
#   - launch until the windows are mapped (the X server's MapNotify, not polling): without a
#     setup file the About window; with a setup file that opens all nine panels the last of
#     the ten windows (main window and panels);
#   - memory once the main window is up: peak resident set (VmHWM) and private memory
#     (Private_Clean + Private_Dirty of smaps_rollup: anonymous and file pages of our own,
#     not JACK's shared memory), without a setup file and with all nine panels open.
# Usage: bench/startup.sh [BUILD_DIR] [RUNS]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-10}
zelk=$build/src/shell/zelk
zelk_setup=$build/src/model/zelk-setup
[ -x "$zelk" ] && [ -x "$zelk_setup" ] || { echo "build zelk and zelk-setup first (ninja -C $build zelk zelk-setup)" >&2; exit 1; }
. "$root/tests/e2e/x11env.sh"

apps=()
finish() {
  local p
  for p in "${apps[@]}"; do kill "$p" 2>/dev/null; done
  x11env_cleanup
}
trap finish EXIT

mapwait=$x11env_dir/mapwait
cc -O2 -o "$mapwait" "$root/bench/mapwait.c" -lX11 || { echo "cannot build the MapNotify helper (needs libx11-dev)" >&2; exit 1; }

x11env_start_xvfb || exit 1
x11env_start_jack || exit 1

all9=$x11env_dir/all9.stp
echo '{"Panels":[{"is_open":-1},{"is_open":-1},{"is_open":-1},{"is_open":-1},{"is_open":-1},{"is_open":-1},{"is_open":-1},{"is_open":-1},{"is_open":-1}]}' >"$x11env_dir/all9.json"
"$zelk_setup" build "$x11env_dir/all9.json" "$all9" || exit 1

# Runs the program `runs` times; prints the median and the fastest time to window $1 mapped.
time_to_map() {
  local name=$1 out ms pid times=() windows=()
  shift
  if [ "$1" = --windows ]; then windows=(--windows "$2"); shift 2; fi
  for _ in $(seq "$runs"); do
    out=$("$mapwait" "${windows[@]}" "$name" "$@") || { echo "no window '$name'" >&2; return 1; }
    read -r ms pid <<<"$out"
    times+=("$ms")
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    sleep 0.2
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "median %.1f ms, fastest %.1f ms (%d runs)\n", a[int((NR+1)/2)], a[1], NR}'
}

# Memory of a running program, in MB.
memory_of() {
  local pid=$1
  awk '/^VmHWM/ {printf "peak RSS %.1f MB, ", $2/1024}' "/proc/$pid/status"
  awk '/^Private_(Clean|Dirty)/ {p+=$2} /^Pss:/ {pss=$2} END {printf "private %.1f MB, PSS %.1f MB\n", p/1024, pss/1024}' \
    "/proc/$pid/smaps_rollup"
}

echo "ZELK start-up on Xvfb $DISPLAY, JACK server $JACK_DEFAULT_SERVER"
echo -n "without a setup file, launch to About window mapped: "
time_to_map "About Brondavel" "$zelk" || exit 1
echo -n "with a setup file opening all nine panels, launch to all ten windows mapped: "
time_to_map "all9 - ZELK" --windows 10 "$zelk" "$all9" || exit 1

# Memory: without a file after the About window is clicked away; with all nine panels open.
out=$("$mapwait" "About Brondavel" "$zelk") || exit 1
read -r _ pid <<<"$out"
apps+=("$pid")
sleep 0.5
about=$(xdotool search --onlyvisible --name '^About Brondavel$' 2>/dev/null | head -n1)
xdotool mousemove --window "$about" 150 100 click 1 2>/dev/null
for _ in $(seq 100); do [ -n "$(xdotool search --onlyvisible --name '^ZELK$' 2>/dev/null)" ] && break; sleep 0.05; done
sleep 1
echo -n "memory without a setup file: "
memory_of "$pid"
kill "$pid"

out=$("$mapwait" --windows 10 "all9 - ZELK" "$zelk" "$all9") || exit 1
read -r _ pid <<<"$out"
apps+=("$pid")
sleep 1.5
echo -n "memory with all nine panels open: "
memory_of "$pid"
kill "$pid"
