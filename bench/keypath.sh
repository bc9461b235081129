#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Where a PC key's time goes inside ZELK, from uprobes (perf probe) on the way of each key:
#   keylat's XTestFakeKeyEvent -> Qt's X reader thread wakes (xcb_wait_for_event returns)
#   -> the GUI thread's KeyboardPanel::pcKeyDown -> RtMidi's ring buffer write (jack_ringbuffer_write)
#   -> keylat's JACK callback reads the note (jack_midi_event_get).
# Needs root (uprobes) and linux-perf. The probes are removed again at the end.
# Usage: bench/keypath.sh [BUILD_DIR] [PERIOD] [PRESSES] [NICE]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
period=${2:-64}
presses=${3:-100}
nice_value=${4:-0}
zelk=$build/src/shell/zelk
say() { printf 'keypath: %s\n' "$*" >&2; }
command -v perf >/dev/null || { say "needs perf (apt-get install linux-perf)"; exit 1; }
[ -x "$zelk" ] || { say "build zelk first"; exit 1; }

. "$root/tests/e2e/x11env.sh"
jack_pid=""
finish() {
  perf probe -q -d 'zelkkey:*' 2>/dev/null
  [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
  x11env_cleanup
}
trap finish EXIT
cc -O2 -o "$x11env_dir/keylat" "$root/bench/keylat.c" -lX11 -lXtst -ljack -lpthread || exit 1
lib() { ldconfig -p | awk -v n="$1" '$1 == n {print $NF; exit}'; }
probe() { perf probe -q -x "$1" "zelkkey:$2=$3" || { say "cannot place probe $3 in $1"; exit 1; }; }
probe "$(lib libXtst.so.6)" inject XTestFakeKeyEvent
probe "$(lib libxcb.so.1)" xcbwake 'xcb_wait_for_event%return'
probe "$zelk" keydown _ZN4zelk13KeyboardPanel9pcKeyDownEii
probe "$(lib libjack.so.0)" ringwrite jack_ringbuffer_write
probe "$(lib libjack.so.0)" arrive jack_midi_event_get

x11env_start_xvfb || exit 1
export JACK_DEFAULT_SERVER=zelk-bench-keypath ZELK_MIDI_API=jack
nice -n "$nice_value" jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p "$period" >/dev/null 2>&1 &
jack_pid=$!
for _ in $(seq 100); do timeout 2 jack_lsp >/dev/null 2>&1 && break; sleep 0.05; done
[ "$nice_value" = 0 ] || renice -n "$nice_value" -p "${x11env_pids[@]}" >/dev/null
echo '{"MidiOutDev":1,"Panels":[{"is_open":-1},{"is_open":-1},{"is_open":-1},{"is_open":-1},{"is_open":-1},{"is_open":-1},{"is_open":-1},{"is_open":-1},{"is_open":-1}]}' |
  "$build/src/model/zelk-setup" build - "$x11env_dir/keys.stp" || exit 1

perf record -q -o "$x11env_dir/keys.data" -e 'zelkkey:*' -- \
  nice -n "$nice_value" "$x11env_dir/keylat" --presses "$presses" --label zelk --window "keys - Keyboard" \
  -- "$zelk" "$x11env_dir/keys.stp" || exit 1
perf script -i "$x11env_dir/keys.data" -F comm,time,event 2>/dev/null | python3 -c '
import sys, bisect, statistics
ev = {}
for line in sys.stdin:
    p = line.split()
    if len(p) < 3: continue
    comm, t, name = p[0], float(p[1].rstrip(":")), p[2].rstrip(":").split(":")[-1]
    ev.setdefault((comm, name), []).append(t)
def after(key, t):
    a = ev.get(key, []); i = bisect.bisect_right(a, t)
    return a[i] if i < len(a) else None
rows = []
for t0 in ev.get(("keylat", "inject"), [])[0::2]:  # presses; releases in between
    tx = after(("QXcbEventQueue", "xcbwake__return"), t0)
    tk = after(("zelk", "keydown"), t0)
    tr = after(("zelk", "ringwrite"), tk) if tk else None
    ta = after(("keylat", "arrive"), tr) if tr else None
    if None not in (tx, tk, tr, ta):
        rows.append(((tx - t0) * 1e3, (tk - tx) * 1e3, (tr - tk) * 1e3, (ta - tr) * 1e3, (ta - t0) * 1e3))
names = ["key injected -> Qt X reader thread awake", "reader thread -> pcKeyDown (GUI thread)",
         "pcKeyDown -> RtMidi ring buffer", "ring buffer -> JACK receiver", "whole way"]
print("| step (%d presses) | median ms | 90th percentile ms |" % len(rows))
print("| --- | ---: | ---: |")
for i, n in enumerate(names):
    v = sorted(r[i] for r in rows)
    if v: print("| %s | %.3f | %.3f |" % (n, statistics.median(v), v[int(0.9 * (len(v) - 1))]))
'
