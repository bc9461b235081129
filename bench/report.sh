#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The performance report: ZELK and a peer that users run for the same job on JACK (Debian's
# jack-keyboard), side by side in one run on one rig: a private Xvfb display and a private JACK
# server (dummy driver, 48 kHz, 64 and 256 frames a period).
#   - start-up, from the X server's MapNotify of each window (bench/mapwait.c): ZELK with a
#     setup that opens all nine panels until the last of its ten windows is mapped, ZELK with
#     no panel open until its main window is, and jack-keyboard until its one window is; and for
#     each, until its MIDI output port is registered with JACK (bench/portwait.c); and, as the
#     floor that Qt itself sets, a bare Qt program with ten windows of ZELK's sizes
#     (bench/TenWindows.cpp) until its last window is mapped;
#   - private memory and PSS once up (ZELK with all nine panels open, jack-keyboard, the bare
#     Qt program);
#   - PC key to MIDI at a JACK receiver, the key injected through XTEST by the measuring
#     process (bench/keylat.c): key-down to note-on and key-up to note-off, and the same process
#     timing a key-down and a key-up to a plain X window (floor);
#   - bursts of key events at 1,000 to 8,000 events a second, and one back to back, as fast as
#     the injector goes;
#   - the Google Benchmarks of bench/ (in-process figures).
# Writes the figures as Markdown on standard output; with --readme they also replace the part of
# bench/README.md between its "figures" markers.
# Usage: bench/report.sh [--readme] [--quick] [--nice N] [BUILD_DIR]
#   --quick: fewer runs, for trying the script out (not for the report).
#   --nice N: run the X server, the JACK server, the measuring process and both programs at
#     nice value N (e.g. -10, as root), so that other work on a shared machine disturbs the
#     figures less; JACK runs without realtime scheduling here, as it would not on a desktop.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
readme=0 quick=0 nice_value=0
while [ $# -gt 0 ]; do
  case $1 in
    --readme) readme=1; shift ;;
    --quick) quick=1; shift ;;
    --nice) nice_value=$2; shift 2 ;;
    *) break ;;
  esac
done
build=${1:-$root/build}
say() { printf 'report: %s\n' "$*" >&2; }

# ---- bench-only packages (not needed to build or test ZELK) ----
bench_packages=(jack-keyboard libx11-dev libxtst-dev jackd2 libjack-jackd2-dev xvfb xdotool)
missing=()
for p in "${bench_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    say "installing ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
      { say "apt-get could not install: ${missing[*]}"; exit 1; }
  else
    say "missing Debian packages; install them with: sudo apt-get install ${missing[*]}"
    exit 1
  fi
fi

# ---- build: the program, the setup tool, the Google Benchmarks, the two X helpers ----
# Every benchmark target, the widget ones (zelk_add_widget_bench) among them.
bench_targets=$(sed -n 's/^ *\(add_executable\|zelk_add_widget_bench\)(\(bench_[a-z_0-9]*\).*/\2/p' "$root/bench/CMakeLists.txt")
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
fi
# shellcheck disable=SC2086
cmake --build "$build" -j "$(nproc)" --target zelk zelk-setup qt_ten_windows $bench_targets >/dev/null ||
  { say "build failed: cmake --build $build --target zelk zelk-setup qt_ten_windows $bench_targets"; exit 1; }
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")

. "$root/tests/e2e/x11env.sh"
zelk=$build/src/shell/zelk
zelk_setup=$build/src/model/zelk-setup
qt_floor=$build/bench/qt_ten_windows
work=$x11env_dir
cc -O2 -Wall -o "$work/mapwait" "$root/bench/mapwait.c" -lX11 || exit 1
cc -O2 -Wall -o "$work/portwait" "$root/bench/portwait.c" -ljack || exit 1
cc -O2 -Wall -o "$work/keylat" "$root/bench/keylat.c" -lX11 -lXtst -ljack -lpthread || exit 1
peer=$(command -v jack-keyboard) || exit 1
peer_version=$(dpkg-query -W -f='${Version}' jack-keyboard)

jack_pid=""
apps=()
stop_jack() {
  [ -n "$jack_pid" ] || return 0
  kill "$jack_pid" 2>/dev/null
  for _ in $(seq 100); do kill -0 "$jack_pid" 2>/dev/null || break; sleep 0.05; done
  kill -9 "$jack_pid" 2>/dev/null
  wait "$jack_pid" 2>/dev/null
  jack_pid=""
}
finish() {
  local p
  for p in "${apps[@]}"; do kill "$p" 2>/dev/null; done
  stop_jack
  x11env_cleanup
}
trap finish EXIT
trap 'exit 1' INT TERM

# A private JACK server of our own name; it ends with SIGTERM so it gives its registry slot back.
start_jack() {
  export JACK_DEFAULT_SERVER=zelk-bench-report ZELK_MIDI_API=jack
  if timeout 2 jack_lsp >/dev/null 2>&1; then
    say "a JACK server named $JACK_DEFAULT_SERVER is running already (another report?)"
    return 1
  fi
  nice -n "$nice_value" jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p "$1" >"$work/jackd-$1.log" 2>&1 &
  jack_pid=$!
  for _ in $(seq 100); do
    timeout 2 jack_lsp >/dev/null 2>&1 && return 0
    kill -0 "$jack_pid" 2>/dev/null || break
    sleep 0.05
  done
  say "the private JACK server did not start: $(tail -n 3 "$work/jackd-$1.log" | tr '\n' ' ')"
  return 1
}

if [ $quick = 1 ]; then runs=3 presses=30 burst_events=400; else runs=9 presses=150 burst_events=2000; fi
rates=(1000 2000 4000 8000 max)

# Setup files: nine panels open and "ZELK Out" as the output (start-up, memory); nine panels
# open and the first system MIDI destination, keylat's port, as the output (keys).
panels='[{"is_open":-1},{"is_open":-1},{"is_open":-1},{"is_open":-1},{"is_open":-1},{"is_open":-1},{"is_open":-1},{"is_open":-1},{"is_open":-1}]'
echo "{\"Panels\":$panels}" | "$zelk_setup" build - "$work/all9.stp" || exit 1
echo '{}' | "$zelk_setup" build - "$work/none.stp" || exit 1
echo "{\"MidiOutDev\":1,\"Panels\":$panels}" | "$zelk_setup" build - "$work/keys.stp" || exit 1

median() { sort -n | awk '{a[NR]=$1} END {if (NR) printf "%.1f", a[int((NR+1)/2)]}'; }
fastest() { sort -n | head -n1; }


# Start-up: the programs take turns, so that load changes hit both alike. Besides the windows,
# the time until the program's MIDI output port is registered with JACK (bench/portwait.c).
declare -A start_ms port_ms
time_starts() {
  local name out ms pid port
  local -a kinds=(zelk_none zelk_all9 peer qt_floor)
  for _ in $(seq "$runs"); do
    for name in "${kinds[@]}"; do
      case $name in
        zelk_none) out=$(nice -n "$nice_value" "$work/portwait" "ZELK:ZELK Out" "$work/mapwait" "none - ZELK" "$zelk" "$work/none.stp") ;;
        zelk_all9) out=$(nice -n "$nice_value" "$work/portwait" "ZELK:ZELK Out" "$work/mapwait" --windows 10 "all9 - ZELK" "$zelk" "$work/all9.stp") ;;
        peer) out=$(nice -n "$nice_value" "$work/portwait" "jack-keyboard:" "$work/mapwait" "jack-keyboard" "$peer") ;;
        qt_floor) out="$(nice -n "$nice_value" "$work/mapwait" --windows 10 "Qt ten windows" "$qt_floor") -" ;;
      esac || { say "no window for $name"; return 1; }
      read -r ms pid port <<<"$out"
      start_ms[$name]+="$ms "
      [ "$port" = - ] || port_ms[$name]+="$port "
      kill "$pid" 2>/dev/null
      for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.02; done
      kill -9 "$pid" 2>/dev/null
      sleep 0.3
    done
  done
}

# Memory of a running program once it has settled, in MB: private (Private_Clean +
# Private_Dirty), of which anonymous, PSS and raw RSS, from smaps_rollup.
memory_row() {
  local what=$1 title=$2 out pid windows=()
  shift 2
  if [ "$1" = --windows ]; then windows=(--windows "$2"); shift 2; fi
  out=$("$work/mapwait" "${windows[@]}" "$title" "$@") || return 1
  read -r _ pid <<<"$out"
  apps+=("$pid")
  sleep 2
  awk -v what="$what" '/^Rss:/ {r=$2} /^Pss:/ {p=$2} /^Private_(Clean|Dirty):/ {v+=$2} /^Private_Dirty:/ {d=$2}
    /^Anonymous:/ {a=$2}
    END {printf "| %s | %.1f | %.1f | %.1f | %.1f | %.1f |\n", what, v/1024, d/1024, a/1024, p/1024, r/1024}' \
    "/proc/$pid/smaps_rollup"
  kill "$pid" 2>/dev/null
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.02; done
  kill -9 "$pid" 2>/dev/null
  return 0
}

# The median time to the MIDI port of program kind $1, or "none" for a program without one.
port_median() {
  [ -n "${port_ms[$1]:-}" ] || { echo none; return; }
  # shellcheck disable=SC2086
  printf '%s\n' ${port_ms[$1]} | median
}

field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2"; }

x11env_start_xvfb || exit 1
[ "$nice_value" = 0 ] || renice -n "$nice_value" -p "${x11env_pids[@]}" >/dev/null
out=$(mktemp)
{
  echo "Run of $(date -u '+%Y-%m-%d %H:%M UTC'); machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n1), kernel $(uname -r), Debian $(cat /etc/debian_version); build type $build_type; peer jack-keyboard $peer_version; nice value of the measured processes $nice_value; load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)."
  echo
} >"$out"

for period in 64 256; do
  start_jack "$period" || exit 1
  half=$(awk -v p="$period" 'BEGIN {printf "%.3f", p / 48000 * 1000 / 2}')
  late=$(awk -v p="$period" 'BEGIN {printf "%.2f", p / 48000 * 1000 + 5}')
  say "JACK period $period: start-up"
  start_ms=()
  time_starts || exit 1
  say "JACK period $period: memory"
  mem_zelk=$(memory_row "ZELK, nine panels open" "all9 - ZELK" --windows 10 "$zelk" "$work/all9.stp") || exit 1
  mem_peer=$(memory_row "jack-keyboard" "jack-keyboard" "$peer") || exit 1
  mem_floor=$(memory_row "bare Qt program, ten windows of ZELK's sizes" "Qt ten windows" --windows 10 "$qt_floor") || exit 1
  say "JACK period $period: keys"
  floor=$(nice -n "$nice_value" "$work/keylat" --label floor --presses "$presses" --settle 300) || exit 1
  burst_args=()
  for r in "${rates[@]}"; do burst_args+=(--burst "$r:$burst_events"); done
  zk=$(nice -n "$nice_value" "$work/keylat" --label zelk --presses "$presses" --late "$late" "${burst_args[@]}" \
    --window "keys - Keyboard" -- "$zelk" "$work/keys.stp") || exit 1
  pk=$(nice -n "$nice_value" "$work/keylat" --label peer --presses "$presses" --late "$late" "${burst_args[@]}" \
    --window "jack-keyboard" -- "$peer" -a keylat:midi_in 2>/dev/null) || exit 1
  stop_jack

  fm=$(field median "$floor")
  {
    echo "### JACK period $period frames ($(awk -v p="$period" 'BEGIN {printf "%.2f", p / 48}') ms), load average now $(cut -d' ' -f1-3 /proc/loadavg)"
    echo
    echo "Start to windows mapped, ms ($runs runs each, taking turns):"
    echo
    echo "| program | windows | median | fastest | MIDI port registered: median |"
    echo "| --- | --- | ---: | ---: | ---: |"
    for k in zelk_none zelk_all9 peer qt_floor; do
      case $k in
        zelk_none) label="ZELK, setup with no panel open"; windows="main window" ;;
        zelk_all9) label="ZELK, setup with all nine panels open"; windows="the last of its ten" ;;
        peer) label="jack-keyboard"; windows="its one window" ;;
        qt_floor) label="bare Qt program, ten windows of ZELK's sizes, no MIDI"; windows="the last of its ten" ;;
      esac
      # shellcheck disable=SC2086
      printf '| %s | %s | %s | %s | %s |\n' "$label" "$windows" "$(printf '%s\n' ${start_ms[$k]} | median)" \
        "$(printf '%s\n' ${start_ms[$k]} | fastest)" "$(port_median "$k")"
    done
    echo
    # shellcheck disable=SC2086
    awk -v z="$(printf '%s\n' ${start_ms[zelk_all9]} | median)" -v p="$(printf '%s\n' ${start_ms[peer]} | median)" \
      'BEGIN {printf "Ratio of the medians, ZELK all ten windows to jack-keyboard: **%.2f**\n", z / p}'
    echo
    echo "Memory once up, MB (smaps_rollup):"
    echo
    echo "| program | private (clean + dirty) | private dirty | anonymous | PSS | RSS |"
    echo "| --- | ---: | ---: | ---: | ---: | ---: |"
    echo "$mem_zelk"
    echo "$mem_peer"
    echo "$mem_floor"
    echo
    echo "PC key to MIDI at the JACK receiver: key-down to note-on, key-up to note-off, ms ($presses presses, 20-40 ms held, 30-90 ms apart):"
    echo
    echo "| path | on: median | 95th pct | min | max | lost | off: median | 95th pct | min | max | lost | JACK xruns |"
    echo "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"
    for line in "$floor" "$(grep single <<<"$zk")" "$(grep single <<<"$pk")"; do
      case $line in
        floor*) label="floor: key to a plain X window" ;;
        zelk*) label="ZELK, key to MIDI" ;;
        peer*) label="jack-keyboard, key to MIDI" ;;
      esac
      printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$label" "$(field median "$line")" \
        "$(field p95 "$line")" "$(field min "$line")" "$(field max "$line")" "$(field lost "$line")" \
        "$(field off_median "$line")" "$(field off_p95 "$line")" "$(field off_min "$line")" "$(field off_max "$line")" \
        "$(field off_lost "$line")" "$(field xruns "$line")"
    done
    echo
    for who in zelk peer; do
      line=$zk; [ $who = peer ] && line=$pk
      m=$(field median "$(grep single <<<"$line")")
      printf '%s own share (median - floor - half a period %s ms): **%s ms**\n\n' \
        "$([ $who = zelk ] && echo ZELK || echo jack-keyboard)" "$half" \
        "$(awk -v m="$m" -v f="$fm" -v h="$half" 'BEGIN {printf "%.3f", m - f - h}')"
    done
    echo "Bursts: $burst_events key events each (press and release in turn over the keys z x c v b n m), the last one back to back as fast as the injector goes (\"fastest\", with the rate it reached); a note is late when it arrives more than $late ms (a period + 5 ms) after its key event; times are key-down to note-on and key-up to note-off, ms:"
    echo
    echo "| program | events/s | took ms | note-ons | note-offs | lost on | lost off | late on | on: median | 99th pct | max | late off | off: median | 99th pct | max | JACK xruns |"
    echo "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"
    for who in zelk peer; do
      line=$zk; [ $who = peer ] && line=$pk
      grep burst <<<"$line" | while read -r l; do
        rate=$(field rate "$l")
        [ "$rate" = max ] && rate="fastest ($(field per_s "$l"))"
        printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' \
          "$([ $who = zelk ] && echo ZELK || echo jack-keyboard)" "$rate" "$(field sent_in "$l")" \
          "$(field noteons "$l")" "$(field noteoffs "$l")" "$(field lost_on "$l")" "$(field lost_off "$l")" \
          "$(field late "$l")" "$(field median "$l")" "$(field p99 "$l")" "$(field max "$l")" \
          "$(field off_late "$l")" "$(field off_median "$l")" "$(field off_p99 "$l")" "$(field off_max "$l")" \
          "$(field xruns "$l")"
      done
    done
    echo
  } >>"$out"
done

say "Google Benchmarks"
{
  echo "### In-process benchmarks (Google Benchmark, $build_type)"
  echo
  echo '```'
  for t in $bench_targets; do
    echo "\$ $t"
    "$build/bench/$t" --benchmark_min_time=0.5 2>/dev/null | grep -E '^(BM_|Benchmark|-)' | grep -v '^-'
  done
  echo '```'
} >>"$out"

cat "$out"
if [ $readme = 1 ]; then
  awk -v f="$out" '
    /<!-- figures -->/ {print; while ((getline l < f) > 0) print l; skip=1; next}
    /<!-- \/figures -->/ {skip=0}
    !skip {print}' "$root/bench/README.md" >"$work/README.md" && cp "$work/README.md" "$root/bench/README.md"
fi
rm -f "$out"
